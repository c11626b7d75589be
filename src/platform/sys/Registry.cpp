/*
 * Keeps keys, values and open handles in one in-memory store that every call shares. Storing a
 * value creates its key; opening a key yields a number mapped to the key's path, and a query goes
 * from that number to the path and on to the value. Names are lower-cased on writing and reading
 * alike, so lookups ignore case.
 */
#include "Registry.h"

#include <QHash>
#include <cstring>

namespace vek::registry {

namespace {

struct Value
{
    quint32 type = REG_SZ;
    QByteArray data;
};

struct Store
{
    // key path (root and lower-case path) -> value name (lower case) -> value
    QHash<QString, QHash<QString, Value>> keys;
    // open handles -> key path
    QHash<HKEY, QString> handles;
    HKEY nextHandle = 0x1000;
};

Store& store()
{
    static Store s;
    return s;
}

QString keyPath(HKEY root, const QString& subKey)
{
    // The root keeps equal paths apart: "Software" under HKEY_CURRENT_USER becomes
    // "80000001:software".
    return QString::number(root, 16) + QLatin1Char(':') + subKey.toLower();
}

} // namespace

long RegOpenKeyExA(HKEY root, const QString& subKey, quint32, quint32, HKEY* result)
{
    Store& s = store();
    const QString path = keyPath(root, subKey);
    if (!s.keys.contains(path))
        return ERROR_FILE_NOT_FOUND;
    // Two opens of one key get separate numbers, 0x1000 and 0x1001, so closing one leaves the
    // other valid.
    const HKEY handle = s.nextHandle++;
    s.handles.insert(handle, path);
    if (result)
        *result = handle;
    return ERROR_SUCCESS;
}

long RegQueryValueExA(HKEY key, const QString& valueName, quint32* type, char* data, quint32* size)
{
    Store& s = store();
    if (!s.handles.contains(key))
        return ERROR_INVALID_HANDLE;
    const auto& values = s.keys.value(s.handles.value(key));
    const auto it = values.constFind(valueName.toLower());
    if (it == values.constEnd())
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = it->type;
    const quint32 needed = quint32(it->data.size());
    if (!size)
        return ERROR_SUCCESS;
    // Nothing is copied into a short buffer: 4 bytes offered for a 6-byte value set *size to 6.
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data)
        std::memcpy(data, it->data.constData(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

long RegCloseKey(HKEY key)
{
    return store().handles.remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

void setStringValue(HKEY root, const QString& subKey, const QString& valueName, const QString& value)
{
    QByteArray data = value.toLocal8Bit();
    data.append('\0');
    setValue(root, subKey, valueName, REG_SZ, data);
}

void setValue(HKEY root, const QString& subKey, const QString& valueName, quint32 type,
              const QByteArray& data)
{
    store().keys[keyPath(root, subKey)].insert(valueName.toLower(), Value{type, data});
}

void clear()
{
    // nextHandle keeps counting, so a handle from before the clear stays invalid.
    store().keys.clear();
    store().handles.clear();
}

} // namespace vek::registry
