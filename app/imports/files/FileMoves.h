#pragma once
// Moving and copying record files without ever replacing another file by
// accident: a move never overwrites; a copy that is meant to replace its
// target writes beside it first and renames, so the target is either the old
// file or the whole new one.

#include <filesystem>
#include <system_error>

// Moves a file; false (and nothing changed) when the target exists or the
// move fails. Across file systems (an export to a USB stick) the file is
// copied into an exclusively created target and the source removed after.
bool MoveFileNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error);

// Copies a file over its target (created when missing), whole or not at all.
bool CopyFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error);
