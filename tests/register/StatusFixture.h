#pragma once

// Registered contractors, temporary registrations and the driving of the status-event windows.

#include "RegisterFixture.h"
#include "WindowDriver.h"

#include "register/StatusEventsWindow.h"
#include "shell/VEKDatEnv.h"
#include "shell/frmLOV.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vek::test::reg {

inline const QDate kDay1(2025, 3, 3);
inline const QDate kDay2(2025, 3, 10);

// A registered contractor of a location with a name of his own.
inline void addContractor(const QString& regNo, qint64 ctrId, const QString& name,
                          const QString& loc = QStringLiteral("LOC1"), int active = 1)
{
    sql(QStringLiteral(
            "INSERT INTO regContractors (cpLocCode, vpRegNoId, npCtrId, vCtrName, nfkTypeId, nfkClassId,"
            " nfkCategoryId, bActive) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {loc, regNo, ctrId, name, kType, kClassFour, kCategory, active});
}

inline qint64 activeFlag(const QString& regNo)
{
    return number(QStringLiteral("SELECT bActive FROM regContractors WHERE vpRegNoId = ?"), {regNo});
}

// An event written as another program or an earlier save left it.
inline qint64 addEvent(const QString& regNo, qint64 ctrId, int kind, const QDate& date,
                       const QString& loc = QStringLiteral("LOC1"),
                       const QString& remarks = QStringLiteral("old"))
{
    sql(QStringLiteral(
            "INSERT INTO regCtrStatuses (cpLocCode, npCtrId, vpRegNoId, npCtrStatusID, dStatus_date,"
            " vDocRefNo, nAmount, VRemarks, vfkUserId, dLast_Update_date) "
            "VALUES (?, ?, ?, ?, ?, 'NA', 0, ?, 'earlier', ?)"),
        {loc, ctrId, regNo, kind, date, remarks, date});
    return number(QStringLiteral("SELECT MAX(npCtrStatusSno) FROM regCtrStatuses"));
}

// A stored event as the list of its window reads it (every field by name, raw), for a save that
// writes over or deletes it.
inline QVariantMap listedEvent(EventSource source, qint64 key)
{
    QSqlQuery head(cnVEK().database());
    head.prepare(
        QStringLiteral("SELECT dStatus_date, npCtrStatusID FROM regCtrStatuses WHERE npCtrStatusSno = ?"));
    head.addBindValue(key);
    if (!head.exec() || !head.next())
        return {};
    QSqlQuery q(cnVEK().database());
    q.prepare(StatusEventStore::listSql(source));
    q.addBindValue(head.value(0));
    q.addBindValue(head.value(1));
    if (!q.exec())
        return {};
    while (q.next()) {
        if (q.value(QStringLiteral("npCtrStatusSno")).toLongLong() != key)
            continue;
        QVariantMap row;
        for (int i = 0; i < q.record().count(); ++i)
            row.insert(q.record().fieldName(i), q.value(i));
        return row;
    }
    return {};
}

inline qint64 eventCount(const QString& where = QStringLiteral("1 = 1"), const QVariantList& values = {})
{
    return number(QStringLiteral("SELECT COUNT(*) FROM regCtrStatuses WHERE ") + where, values);
}

// Answers the next pick list with its row whose first column reads `first` (none: cancels it).
inline void answerPick(Dialogs& dialogs, const QString& first, QStringList* offered = nullptr)
{
    dialogs.then([first, offered](QDialog* d) -> int {
        auto* lov = qobject_cast<frmLOV*>(d);
        if (!lov)
            return QDialog::Rejected;
        lov->ListOfValues1->loadAll();
        FlexGrid* g = lov->ListOfValues1->msfLOV;
        int found = -1;
        for (int r = 1; r < g->rows(); ++r) {
            if (offered)
                offered->append(g->textMatrix(r, 0));
            if (g->textMatrix(r, 0) == first)
                found = r;
        }
        if (found < 0) {
            d->reject();
            return QDialog::Rejected;
        }
        g->setRow(found);
        d->close();
        return d->result();
    });
}

// Drives a status-event window through its controls.
class StatusDriver : public WindowDriver
{
public:
    explicit StatusDriver(StatusEventsWindow* window) : WindowDriver(window), w(window) {}
    StatusEventsWindow* w;

    EditableDetailGrid* model() const { return w->model(); }
    int records() const { return w->recordset()->recordCount(); }
    void chooseKind(const QString& text)
    {
        w->cmbTransType->setCurrentIndex(w->cmbTransType->findText(text));
    }
    void chooseDate(const QDate& date) { w->dtpCtrStatusDt->setDate(date); }
    QString text(int row, const char* field) const
    {
        return w->recordset()->valueAt(row, QLatin1String(field)).toString();
    }
    int rowOf(const QString& regNo) const
    {
        for (int r = 0; r < records(); ++r)
            if (text(r, "vpRegNoId") == regNo)
                return r;
        return -1;
    }
    // Picks the contractor for `row` (records(): the new-row line) through the name cell's list;
    // inside a dialog that a test's Dialogs answers, pass that one.
    bool pick(int row, const QString& regNo, QStringList* offered = nullptr, Dialogs* outer = nullptr)
    {
        std::optional<Dialogs> own;
        Dialogs& dialogs = outer ? *outer : own.emplace();
        answerPick(dialogs, regNo, offered);
        return model()->pressButton(row, QStringLiteral("vCtrName"), w);
    }
    bool type(int row, const char* field, const QString& text)
    {
        return model()->setData(model()->index(row, model()->columnOfField(QLatin1String(field))), text);
    }
    bool editable(int row, const char* field) const
    {
        return model()->flags(model()->index(row, model()->columnOfField(QLatin1String(field)))) &
               Qt::ItemIsEditable;
    }
    void makeCurrent(int row) { w->grid()->setCurrentIndex(model()->index(row, 0)); }
};

} // namespace vek::test::reg
