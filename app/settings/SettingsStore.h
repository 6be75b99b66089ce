#pragma once
// The building blocks every setting's reader and writer is made of. Each call
// opens the profile afresh (nothing is cached, so a value written anywhere
// takes effect at the next read) and may run on any thread.
//
// The profile is QSettings("vestmoran", "Tavrin") in INI format, group
// "Settings". INI keeps numbers as text: they are read wide and narrowed to
// 32 bits, so a stored 0xFFFFFFFF is -1, which means "missing" as it did for
// the registry's DWORD values.

#include <QString>

#include <cstdint>

namespace tavrin::settings {

// The settings file, for messages and tests. It is private to the user (0600,
// in a folder of mode 0700 when the program creates it).
QString ProfileFileName();

// Stores every password that an older profile holds as plain text back in
// protected form; once at start-up. Returns how many were protected.
int ProtectStoredPasswords();

// Int family: -1 or missing (or not a number) yields the default, which is
// stored when storeDefault is set.
int32_t ReadInt(const char* name, int32_t fallback, bool storeDefault = true);
void WriteInt(const char* name, int32_t value);

// Text family: empty or missing yields the default, stored when storeDefault is set.
QString ReadText(const char* name, const QString& fallback, bool storeDefault);
// Missing yields the default (nothing stored); a value stored empty stays empty.
QString ReadTextOrDefault(const char* name, const QString& fallback);
void WriteText(const char* name, const QString& value);

// Switches whose exact value 1 means on: missing yields false and stores 0.
bool ReadSwitchOne(const char* name);
void WriteSwitch(const char* name, bool on);

// Port numbers: 0 (missing or stored) yields 21 and stores 21.
int32_t ReadPort(const char* name);

// Passwords are stored protected (a binary value). A text value under the name
// is the plain form of an older profile: it is returned and stored back
// protected. A value that cannot be unprotected (another user's, damaged)
// reads as empty. Empty yields the default, stored when storeDefault is set.
QString ReadPassword(const char* name, const QString& fallback, bool storeDefault);
// False when the password could not be protected; nothing is stored then.
bool WritePassword(const char* name, const QString& password);

}  // namespace tavrin::settings
