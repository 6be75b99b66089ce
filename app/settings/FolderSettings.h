#pragma once
// Folders, the record database behind the data source, and file naming.
// The folder defaults are ~/TavrinData, ~/TavrinData/Pdf and
// ~/TavrinData/Jpeg; profiles written on Windows hold them as
// "C:\TavrinData", "C:\TavrinData\Pdf" and "C:\TavrinData\Jpeg".

#include <QString>

#include <cstdint>
#include <filesystem>

// Creates every missing level of the folder (private to the user, 0700); true
// when it exists afterwards. An empty or relative path returns false (nothing
// is created in the current folder).
bool EnsureDirectory(const QString& path);

// Each folder reader stores its default when empty, maps the Windows
// default folder texts to the default folders in what it returns, treats a
// relative folder as not set (the default is returned, the stored text is kept), and
// creates the folder (the path is returned whether that works or not).
void GetDataPathSetting(QString& value);   // "Data Path" (~/TavrinData)
void SetDataPathSetting(QString value);
void GetPdfPathSetting(QString& value);    // "Pdf Path" (~/TavrinData/Pdf)
void SetPdfPathSetting(QString value);
void GetJpegPathSetting(QString& value);   // "Jpeg Path" (~/TavrinData/Jpeg)
void SetJpegPathSetting(QString value);

// A record's stored location (ecg_file_path) is a full path or a bare file
// name (no '/' or '\'); a bare name lies in the records folder ("Data Path").
bool IsBareFileName(const QString& storedPath);
// Whether a stored location can name a record file at all: an empty text, a
// path ending in a folder separator or in "." or ".." names a folder, never
// a record, and is never completed to the records folder.
bool NamesRecordFile(const QString& storedPath);
// The record file a stored location names; empty when it names none.
std::filesystem::path StoredRecordPath(const QString& storedPath);

// "Net DSN path": the record database file; empty until the data source is registered (not stored).
void GetNetDsnPathSetting(QString& value);
void SetNetDsnPathSetting(QString value);
// "Net DSN Password": the record database's password, kept protected ("31827", not stored).
void GetNetDsnPasswordSetting(QString& value);
bool SetNetDsnPasswordSetting(QString value);  // false when it could not be protected

void GetEnableDorvexSetting(int32_t& value);   // "Enable Dorvex": report files named for Dorvex filing (0)
void SetEnableDorvexSetting(int32_t value);
void GetImageBgrModeSetting(int32_t& value);   // "Image BGR Mode": shown and stored only (0)
void SetImageBgrModeSetting(int32_t value);
