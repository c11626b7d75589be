#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A stand-in for the system registry that the About box reads to find the system-information
// program. This platform has no registry: the stand-in holds no keys, so every open reports the
// key as missing. Tests may store values in it to drive the readers' other paths.
namespace vek::registry {

using HKEY = quintptr;

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;

inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_INVALID_HANDLE = 6;
inline constexpr long ERROR_MORE_DATA = 234;

inline constexpr quint32 REG_SZ = 1;
inline constexpr quint32 REG_EXPAND_SZ = 2;
inline constexpr quint32 REG_BINARY = 3;
inline constexpr quint32 REG_DWORD = 4;

inline constexpr quint32 KEY_ALL_ACCESS = 0x2003F;

// Opens `subKey` under `root`; ERROR_FILE_NOT_FOUND when the key does not exist.
long RegOpenKeyExA(HKEY root, const QString& subKey, quint32 options, quint32 samDesired, HKEY* result);
// Reads the value `valueName` of an open key into `data` (a buffer of *size bytes); on return
// *size is the number of bytes the value holds (a string value counts its closing zero).
long RegQueryValueExA(HKEY key, const QString& valueName, quint32* type, char* data, quint32* size);
long RegCloseKey(HKEY key);

// Test hooks: store a value (a string is stored with its closing zero) or forget every value.
void setStringValue(HKEY root, const QString& subKey, const QString& valueName, const QString& value);
void setValue(HKEY root, const QString& subKey, const QString& valueName, quint32 type,
              const QByteArray& data);
void clear();

} // namespace vek::registry
