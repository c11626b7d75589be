#pragma once

#include "platform/db/Recordset.h"

#include <QComboBox>
#include <QPointer>

namespace vek {

// A combo box filled from a recordset: it lists one field and keeps, for each item, the value
// of the bound column (an id), so that the chosen row is known by its id and never by its text.
class DataCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit DataCombo(QWidget* parent = nullptr);

    // Fills the list from the recordset's visible rows.
    void setRowSource(Recordset* recordset, const QString& listField, const QString& boundColumn);
    // Fills the list from pairs of (shown text, bound value).
    void setItems(const QList<QPair<QString, QVariant>>& items);
    void refill();

    // The bound value of the chosen row; Null when nothing is chosen.
    QVariant boundValue() const;
    QString boundText() const { return boundValue().toString(); }
    // Chooses the row whose bound value equals `value`; clears the choice when none does.
    bool setBoundValue(const QVariant& value);
    // Chooses the row whose shown text equals `text` without regard to case.
    bool setListText(const QString& text);
    void clearChoice();

private:
    QPointer<Recordset> m_rs;
    QString m_listField;
    QString m_boundColumn;
};

} // namespace vek
