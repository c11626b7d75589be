#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

namespace vek::report {

// How a report field's values are read, compared and printed.
//   Text      text; compares with quoted texts
//   Int       whole numbers
//   Number    numbers with decimals
//   Date      a date; compared by day
//   DateTime  a date with a time; compared by the date part, as a date field is
//   Bool      a flag held as 0/1; compares with true/false (and 0/1)
//   YesNo     a flag held as 'Y'/'N' text; compares with true/false and with texts
enum class FieldType
{
    Text,
    Int,
    Number,
    Date,
    DateTime,
    Bool,
    YesNo
};

// Reads a type name of a template ("text", "int", "number", "date", "datetime", "bool", "yesno").
bool parseFieldType(const QString& name, FieldType* type);
QString fieldTypeName(FieldType type);

// A field of a report's data: the name that layouts and record-selection formulas use
// ("regContrCat.vCatDesc"), the SQL expression that reads it and its type.
struct FieldDef
{
    QString name;
    QString sql;
    FieldType type = FieldType::Text;
};

// The fields of one report, found by name without regard to letter case.
class FieldCatalog
{
public:
    void add(const FieldDef& field);
    int indexOf(const QString& name) const; // -1 when unknown
    const FieldDef& at(int index) const { return m_fields.at(index); }
    int size() const { return int(m_fields.size()); }
    const QVector<FieldDef>& fields() const { return m_fields; }
    FieldDef& operator[](int index) { return m_fields[index]; }

private:
    QVector<FieldDef> m_fields;
};

// Turns a value as the database returned it into the field type's value: QDate, QDateTime,
// qlonglong, double, bool or QString (Null stays Null).
QVariant normaliseValue(const QVariant& value, FieldType type);

} // namespace vek::report
