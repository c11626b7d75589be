#pragma once

// Employees, users of the register and the driving of the file movement register.

#include "RegisterFixture.h"
#include "StatusFixture.h"

#include "access/RoleStore.h"
#include "register/frmFileMovementReg.h"
#include "shell/VEKDatEnv.h"

namespace vek::test::reg {

inline const QString kPassword = QStringLiteral("movement-password");

// Employees 5 (Super), 6 (Sender), 7 (Receiver), 8 (Other), and the document kinds 1 Deed and
// 2 Plan; the applications REF/A (Alpha Firm) and REF/B (Beta Firm) at LOC1.
inline void seedMovements()
{
    for (const auto& [code, surname, other] :
         {std::tuple{5, "Super", "Vera Lynn"}, std::tuple{6, "Sender", "Sam"},
          std::tuple{7, "Receiver", "Rita"}, std::tuple{8, "Other", "Otto"}})
        sql(QStringLiteral("INSERT INTO Employee (Emp_Code, SurName, Other_Name) VALUES (?, ?, ?)"),
            {code, QString::fromLatin1(surname), QString::fromLatin1(other)});
    sql(QStringLiteral("INSERT INTO regDocTypes (npDocumentId, vDocDesc) VALUES (1, 'Deed')"));
    sql(QStringLiteral("INSERT INTO regDocTypes (npDocumentId, vDocDesc) VALUES (2, 'Plan')"));
    sql(QStringLiteral(
        "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, npApplTypeId)"
        " VALUES ('LOC1', 1, 1, 'REF/A', 'Alpha Firm', 11)"));
    sql(QStringLiteral(
        "INSERT INTO regProcessing (cpLocCode, npCtrId, npRegProcId, vCtrRefNo, vAppName, npApplTypeId)"
        " VALUES ('LOC1', 2, 1, 'REF/B', 'Beta Firm', 11)"));
}

inline qint64 addMovement(const QString& refNo, qint64 sender, qint64 receiver, const QDate& sent,
                          const QVariant& received = QVariant(QMetaType(QMetaType::QDate)))
{
    sql(QStringLiteral(
            "INSERT INTO regFileMvmtDtls (cpLocCode, vRefNo, nDocumentID, dSent_Date, nfkSenderId, "
            "vSenderRemarks, nfkSentto, dRecd_Date, vRemarks, vfkUserId, dLast_Update_date) "
            "VALUES ('LOC1', ?, 1, ?, ?, 'sent', ?, ?, 'NA', 'earlier', ?)"),
        {refNo, sent, sender, receiver, received, sent});
    return number(QStringLiteral("SELECT MAX(npFileMvmtId) FROM regFileMvmtDtls"));
}

// The users of the register, made once per test: on SQLite rows of the component's tables, on
// PostgreSQL login roles with the right as a membership of the right's group role.
class MovementUsers
{
public:
    // A user at `loc` with an employee code (empty: none); returns the user id.
    QString add(const QString& base, const QString& employee, bool supervisor,
                const QString& loc = QStringLiteral("LOC1"))
    {
        const bool server = currentEngine() == Engine::PostgreSQL;
        const bool roles = server && supervisor;
        const QString id = roles ? serverUserId(base) : base;
        DbError e;
        // Only a right needs the server's roles; the other users are rows of security_users.
        if (roles) {
            if (!m_serverUp) {
                setUpServerUsers();
                m_serverUp = true;
            }
            access::RoleStore store(cnVEK());
            if (!store.addUser(access::NewUser{id, loc, employee, {access::kRegistrationModule}}, kPassword,
                               &e) ||
                (supervisor && !store.grant(id, access::kFileMovementSupervisorModule, &e)))
                vek::test::failSetUp(QStringLiteral("Cannot add the user %1: %2").arg(id, e.message()));
            return id;
        }
        if (number(QStringLiteral("SELECT COUNT(*) FROM acLocations WHERE cpLocCode = ?"), {loc}) == 0)
            sql(QStringLiteral("INSERT INTO acLocations (cpLocCode, vLocName) VALUES (?, 'Head office')"),
                {loc});
        sql(QStringLiteral("INSERT INTO security_users (name, cEmp_Code, cpLocCode, vPasswordHash) "
                           "VALUES (?, ?, ?, ?)"),
            {id,
             employee.isEmpty() ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(employee.toLongLong()),
             loc, server ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QStringLiteral("none"))});
        if (supervisor)
            sql(QStringLiteral("INSERT INTO acModuleRights (name, vModuleId) VALUES (?, 'FMSUPERVISOR')"),
                {id});
        return id;
    }
    bool serverUp() const { return m_serverUp; }

private:
    bool m_serverUp = false;
};

// Drives the file movement register through its controls.
class MovementDriver : public WindowDriver
{
public:
    explicit MovementDriver(frmFileMovementReg* window) : WindowDriver(window), w(window) {}
    frmFileMovementReg* w;

    EditableDetailGrid* model() const { return w->model(); }
    int records() const { return w->recordset()->recordCount(); }
    void search(const QString& refNo)
    {
        w->txtRefNo->setText(refNo);
        click("cmdSearch");
    }
    void chooseKind(const QString& text) { w->dcbDocName->setCurrentIndex(w->dcbDocName->findText(text)); }
    QVariant value(int row, const char* field) const
    {
        return w->recordset()->valueAt(row, QLatin1String(field));
    }
    bool type(int row, const char* field, const QString& text)
    {
        return model()->setData(model()->index(row, model()->columnOfField(QLatin1String(field))), text);
    }
    // The columns (0-5) of a row that can be typed into or picked now, as digits.
    QString editable(int row) const
    {
        QString s;
        for (int c = 0; c < filecol::kFields.size(); ++c)
            if (model()->isCellEditable(row, filecol::kFields.at(c)) ||
                (model()->buttonKind(model()->columnOfField(filecol::kFields.at(c))) !=
                     EditableDetailGrid::ButtonKind::None &&
                 !model()->isLocked() && !model()->isCellLocked(row, filecol::kFields.at(c))))
                s += QString::number(c);
        return s;
    }
    // Picks the employee `code` in the pick list of a name cell.
    bool pick(int row, const char* field, qint64 code, Dialogs* outer = nullptr)
    {
        std::optional<Dialogs> own;
        Dialogs& dialogs = outer ? *outer : own.emplace();
        dialogs.then([code](QDialog* d) -> int {
            auto* lov = qobject_cast<frmLOV*>(d);
            lov->ListOfValues1->loadAll();
            FlexGrid* g = lov->ListOfValues1->msfLOV;
            for (int r = 1; r < g->rows(); ++r)
                if (g->textMatrix(r, 1) == QString::number(code))
                    g->setRow(r);
            d->close();
            return d->result();
        });
        return model()->pressButton(row, QLatin1String(field), w);
    }
    void makeCurrent(int row) { w->grid()->setCurrentIndex(model()->index(row, 0)); }
};

} // namespace vek::test::reg
