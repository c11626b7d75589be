#include "EveryWindow.h"
#include "TestSupport.h"
#include "platform/db/KeyRule.h"
#include "register/ChangeInfo.h"
#include "reports/ReportDialogs.h"
#include "shell/ApplicationLock.h"
#include "shell/VEKDatEnv.h"
#include "shell/WindowRegistry.h"
#include "tests/register/RegisterFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSqlQuery>

using namespace vek;
using namespace vek::test;
using namespace vek::test::reg;

namespace {

const QString kRef = QStringLiteral("PFour/0042/2004");

// The words of a refusal of `typed` for an invisible character `code` after `before`.
QString invisible(const QString& what, const QString& code, const QString& before)
{
    return keytext::kInvisible.arg(what, code,
                                   before.isEmpty() ? keytext::kAtStart : keytext::kAfter.arg(before));
}

// What a rule of the server does to one key at a time, as text: "stored <text>" or "refused <words>".
QString outcome(bool stored, const QString& text)
{
    return (stored ? QStringLiteral("stored ") : QStringLiteral("refused ")) + text;
}

} // namespace

class TestKeysAsRead : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { addEngines(); }
    void init()
    {
        useFreshDatabase();
        m_user = signInAsAClerk(QStringLiteral("LOC1"));
        seedCodes();
    }

    // A key as a clerk reads it, by the program and by the engine: each kind of character that makes
    // two keys one in a clerk's eyes is folded or refused in words that say where, alike.
    void aKeyIsOneTextAsAClerkReadsIt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // "" when refused
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("refusal");
        const QString reg = keytext::kReference;
        const auto refused = [&](const char* name, const QString& typed, const QString& code,
                                 const QString& before) {
            QTest::newRow(name) << typed << QString() << QString() << invisible(reg, code, before);
        };
        refused("a zero-width space", kRef + u'\u200b', QStringLiteral("200B"), kRef);
        refused("a zero-width non-joiner", QStringLiteral("PFour/00\u200c42/2004"), QStringLiteral("200C"),
                QStringLiteral("PFour/00"));
        refused("a zero-width joiner", QStringLiteral("PFour\u200d/0042/2004"), QStringLiteral("200D"),
                QStringLiteral("PFour"));
        refused("a word joiner", kRef + u'\u2060', QStringLiteral("2060"), kRef);
        refused("a zero-width no-break space", QStringLiteral("PFour/\ufeff0042/2004"),
                QStringLiteral("FEFF"), QStringLiteral("PFour/"));
        refused("a soft hyphen", QStringLiteral("PFour/0042\u00ad/2004"), QStringLiteral("00AD"),
                QStringLiteral("PFour/0042"));
        refused("a Mongolian vowel separator", kRef + u'\u180e', QStringLiteral("180E"), kRef);
        refused("a tab within", QStringLiteral("PFour\t0042/2004"), QStringLiteral("0009"),
                QStringLiteral("PFour"));
        refused("a line separator within", QStringLiteral("PFour\u2028/0042"), QStringLiteral("2028"),
                QStringLiteral("PFour"));
        refused("a private-use character", QStringLiteral("PFour/\ue000"), QStringLiteral("E000"),
                QStringLiteral("PFour/"));
        refused("an unassigned character", QStringLiteral("PFour/") + QChar(0x0378), QStringLiteral("0378"),
                QStringLiteral("PFour/"));
        QTest::newRow("a Cyrillic letter among Latin ones")
            << QStringLiteral("PF\u043eur/0042/2004") << QString() << QString()
            << keytext::kMixed.arg(reg, QStringLiteral("PF\u043eur/0042/2004"), QStringLiteral("Cyrillic"),
                                   QStringLiteral("\u043e"), QStringLiteral("043E"),
                                   keytext::kAfter.arg(QStringLiteral("PF")));
        QTest::newRow("a Greek letter among Latin ones")
            << QStringLiteral("\u039fPFour/0042") << QString() << QString()
            << keytext::kMixed.arg(reg, QStringLiteral("\u039fPFour/0042"), QStringLiteral("Greek"),
                                   QStringLiteral("\u039f"), QStringLiteral("039F"), keytext::kAtStart);
        QTest::newRow("blanks only") << QStringLiteral(" \u00a0\t\u3000") << QString() << QString()
                                     << keytext::kBlank.arg(reg);
        QTest::newRow("fullwidth letters, digits and slashes")
            << QStringLiteral("\uff30\uff26\uff4f\uff55\uff52\uff0f\uff10\uff10\uff14\uff12/2004") << kRef
            << kRef.toLower() << QString();
        QTest::newRow("a hyphen and a minus sign for hyphens")
            << QStringLiteral("HQ\u2010REG\u2212001") << QStringLiteral("HQ-REG-001")
            << QStringLiteral("hq-reg-001") << QString();
        QTest::newRow("blanks of every width at the ends")
            << QStringLiteral("\u3000 \u00a0PFour/0042/2004\u2007\n") << kRef << kRef.toLower() << QString();
        QTest::newRow("letters beyond ASCII fold as the program folds them")
            << QStringLiteral("\u00c9LAN-1/\u0130") << QStringLiteral("\u00c9LAN-1/\u0130")
            << QStringLiteral("\u00e9lan-1/i\u0307") << QString();
        QTest::newRow("a Greek key, its final sigma folded as the other")
            << QStringLiteral("\u03a3\u039f\u03a6\u0399\u0391\u03a3-1")
            << QStringLiteral("\u03a3\u039f\u03a6\u0399\u0391\u03a3-1")
            << QStringLiteral("\u03c3\u03bf\u03c6\u03b9\u03b1\u03c3-1") << QString();
        QTest::newRow("a Cyrillic key")
            << QStringLiteral("\u0416\u041a-7") << QStringLiteral("\u0416\u041a-7")
            << QStringLiteral("\u0436\u043a-7") << QString();
    }
    void aKeyIsOneTextAsAClerkReadsIt()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, key);
        QFETCH(QString, refusal);
        QCOMPARE(keyRefusal(keytext::kReference, typed), refusal);
        if (refusal.isEmpty()) {
            QCOMPARE(storedKey(typed), stored);
            QCOMPARE(foldedKey(typed), key);
            QCOMPARE(referenceKey(typed), key);
        }
        // The engine compares by the same key.
        QCOMPARE(sql(QStringLiteral("SELECT vek_reference_key(?)"), {typed}).toString(), foldedKey(typed));
        if (currentEngine() != Engine::PostgreSQL)
            return;
        QCOMPARE(sql(QStringLiteral("SELECT vek_reference_trimmed(?)"), {typed}).toString(),
                 storedKey(typed));
        QCOMPARE(sql(QStringLiteral("SELECT vek_key_refusal(?, ?)"), {keytext::kReference, typed}).toString(),
                 refusal);
    }

    // The office server keeps the program's rule for every character: the stored form and the key of
    // each alone, whether it is refused, and whether it is a Latin letter, or a Cyrillic or Greek one
    // (each beside a letter of the other kind), are the program's.
    void theServerKeepsTheProgramsRuleForEveryCharacter()
    {
        if (currentEngine() != Engine::PostgreSQL)
            QSKIP("SQLite calls the program's own function");
        // Planes 4 to 13 are unassigned and 15 and 16 private: their first and last characters stand
        // for them.
        QList<QPair<char32_t, char32_t>> spans{{1, 0xd7ff}, {0xe000, 0x3ffff}, {0xe0000, 0xe0fff}};
        for (char32_t plane : {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16})
            spans << qMakePair(plane << 16, plane << 16)
                  << qMakePair((plane << 16) | 0xfffd, (plane << 16) | 0xffff);
        const QString latin = QStringLiteral("a");
        const QString cyrillic = QStringLiteral("\u0434");
        QStringList program;
        QString spanSql;
        for (const auto& [first, last] : spans) {
            spanSql += QStringLiteral("%1(%2, %3)")
                           .arg(spanSql.isEmpty() ? QString() : QStringLiteral(", "))
                           .arg(first)
                           .arg(last);
            for (char32_t c = first; c <= last; ++c) {
                const QString one = QStringView(QChar::fromUcs4(c)).toString();
                QStringList facts;
                const bool alone = storedKey(one).isEmpty() || keyRefusal(QStringLiteral("K"), one).isEmpty();
                if (!alone)
                    facts << QStringLiteral("refused");
                if (alone && !keyRefusal(QStringLiteral("K"), latin + one).isEmpty())
                    facts << QStringLiteral("beside Latin");
                if (alone && !keyRefusal(QStringLiteral("K"), one + cyrillic).isEmpty())
                    facts << QStringLiteral("beside Cyrillic");
                if (storedKey(one) != one)
                    facts << QStringLiteral("stored ") + storedKey(one);
                if (foldedKey(one) != one)
                    facts << QStringLiteral("key ") + foldedKey(one);
                if (!facts.isEmpty())
                    program << QStringLiteral("%1 %2").arg(quint32(c), 0, 16).arg(facts.join(u','));
            }
        }
        // The same facts, each as the server's functions give it, in one statement over every character.
        QSqlQuery q(cnVEK().database());
        DbError e;
        QVERIFY2(cnVEK().exec(
                     q,
                     QStringLiteral("WITH c AS MATERIALIZED (SELECT n, t, vek_reference_trimmed(t) AS s, "
                                    "vek_reference_key(t) AS k"
                                    "   FROM (SELECT n, chr(n) AS t FROM (VALUES %1) s(first, last), "
                                    "generate_series(s.first, s.last) n"
                                    "         WHERE n NOT BETWEEN 55296 AND 57343) o),"
                                    " a AS MATERIALIZED (SELECT c.*, c.s = '' OR (vek_key_refused_at(c.s) = "
                                    "0 AND vek_key_mixed_at(c.s) = 0)"
                                    "   AS alone FROM c)"
                                    " SELECT a.n, concat_ws(',', CASE WHEN NOT a.alone THEN 'refused' END,"
                                    "  CASE WHEN a.alone AND vek_key_mixed_at(vek_reference_trimmed('a' || "
                                    "a.t)) > 0 THEN 'beside Latin' END,"
                                    "  CASE WHEN a.alone AND vek_key_mixed_at(vek_reference_trimmed(a.t || "
                                    "?)) > 0 THEN 'beside Cyrillic' END,"
                                    "  CASE WHEN a.s <> a.t THEN 'stored ' || a.s END, CASE WHEN a.k <> a.t "
                                    "THEN 'key ' || a.k END)"
                                    " FROM a ORDER BY a.n")
                         .arg(spanSql),
                     {cyrillic}, &e),
                 qPrintable(e.message()));
        QStringList server;
        while (q.next())
            if (!q.value(1).toString().isEmpty())
                server
                    << QStringLiteral("%1 %2").arg(q.value(0).toLongLong(), 0, 16).arg(q.value(1).toString());
        QStringList differences;
        const QSet<QString> inProgram(program.cbegin(), program.cend());
        const QSet<QString> inServer(server.cbegin(), server.cend());
        for (const QString& p : program)
            if (!inServer.contains(p))
                differences << QStringLiteral("program: ") + p;
        for (const QString& s : server)
            if (!inProgram.contains(s))
                differences << QStringLiteral("server: ") + s;
        QVERIFY2(differences.isEmpty(), qPrintable(QStringList(differences.mid(0, 20)).join(u'\n')));
        QVERIFY(program.size() > 100000);
    }

    // The key functions are SQL of one expression that the planner inlines: an index of the keys or a
    // check over every application costs no call of a function a row, whatever the session's
    // search_path, and none of them fixes one.
    void theKeyFunctionsAreInlined()
    {
        if (currentEngine() != Engine::PostgreSQL)
            QSKIP("the office server's functions");
        QSqlQuery q(cnVEK().database());
        DbError e;
        QVERIFY2(cnVEK().exec(
                     q, QStringLiteral(
                            "EXPLAIN (VERBOSE) SELECT vek_reference_key(vCtrRefNo::text), "
                            "vek_reference_trimmed(vCtrRefNo::text), vek_key_refused_at(vCtrRefNo::text), "
                            "vek_key_mixed_at(vCtrRefNo::text) FROM regProcessing")),
                 qPrintable(e.message()));
        QString plan;
        while (q.next())
            plan += q.value(0).toString() + u'\n';
        QVERIFY2(!plan.contains(QLatin1String("vek_")), qPrintable(plan));
        QCOMPARE(
            number(QStringLiteral("SELECT COUNT(*) FROM pg_proc WHERE proname IN ('vek_reference_key', "
                                  "'vek_reference_trimmed', 'vek_key_refused_at', 'vek_key_mixed_at') "
                                  "AND pronamespace = current_schema()::regnamespace AND proconfig IS NULL "
                                  "AND prosqlbody IS NOT NULL")),
            4);
    }

    // A clerk's own statements (psql) store no key the windows would refuse: the server folds, trims
    // and refuses as the program does, and compares by the key in every locale.
    void aClerkStoresNoKeyTheWindowsWouldRefuse_data()
    {
        QTest::addColumn<QString>("column"); // "reference" or "number"
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("cLocale");
        QTest::addColumn<QString>("after"); // outcome()
        const QString ref = keytext::kReference;
        const QString num = keytext::kRegistrationNumber;
        const auto row = [](const char* name, const char* column, const QString& written,
                            const QString& after, bool cLocale = false) {
            QTest::newRow(name) << QString::fromLatin1(column) << written << cLocale << after;
        };
        row("a reference with a zero-width space", "reference", kRef + u'\u200b',
            outcome(false, invisible(ref, QStringLiteral("200B"), kRef)));
        row("a reference with a zero-width non-joiner", "reference", kRef + u'\u200c',
            outcome(false, invisible(ref, QStringLiteral("200C"), kRef)));
        row("a reference with a zero-width joiner", "reference", kRef + u'\u200d',
            outcome(false, invisible(ref, QStringLiteral("200D"), kRef)));
        row("a reference with a word joiner", "reference", kRef + u'\u2060',
            outcome(false, invisible(ref, QStringLiteral("2060"), kRef)));
        row("a reference with a zero-width no-break space", "reference", kRef + u'\ufeff',
            outcome(false, invisible(ref, QStringLiteral("FEFF"), kRef)));
        row("a reference with a soft hyphen", "reference", kRef + u'\u00ad',
            outcome(false, invisible(ref, QStringLiteral("00AD"), kRef)));
        row("a reference with a Mongolian vowel separator", "reference", kRef + u'\u180e',
            outcome(false, invisible(ref, QStringLiteral("180E"), kRef)));
        row("a reference with a Cyrillic letter", "reference", QStringLiteral("PF\u043eur/0042/2004"),
            outcome(false,
                    keytext::kMixed.arg(ref, QStringLiteral("PF\u043eur/0042/2004"),
                                        QStringLiteral("Cyrillic"), QStringLiteral("\u043e"),
                                        QStringLiteral("043E"), keytext::kAfter.arg(QStringLiteral("PF")))));
        row("a reference in fullwidth letters", "reference", QStringLiteral("\uff30\uff26our/0042/2004"),
            outcome(true, kRef));
        row("a reference with a hyphen U+2010", "reference", QStringLiteral("PFour\u20100042/2004"),
            outcome(true, QStringLiteral("PFour-0042/2004")));
        row("a reference with a minus sign", "reference", QStringLiteral("PFour\u22120042/2004"),
            outcome(true, QStringLiteral("PFour-0042/2004")));
        row("a reference of blanks only", "reference", QStringLiteral("   "),
            outcome(false, keytext::kBlank.arg(ref)));
        row("a registration number with a blank at its end", "number", QStringLiteral("VEK/2013/00002 "),
            outcome(true, QStringLiteral("VEK/2013/00002")));
        row("a registration number with a no-break space at its end", "number",
            QStringLiteral("VEK/2013/00002\u00a0"), outcome(true, QStringLiteral("VEK/2013/00002")));
        row("a registration number with a zero-width space", "number", QStringLiteral("VEK/2013/00002\u200b"),
            outcome(false, invisible(num, QStringLiteral("200B"), QStringLiteral("VEK/2013/00002"))));
        row("a registration number of blanks only", "number", QStringLiteral(" \u00a0 "),
            outcome(false, keytext::kBlank.arg(num)));
        row("another firm's number in other letters", "number", QStringLiteral("\u00e9lan/2013/1"),
            outcome(false, QStringLiteral("ux_regcontractors_number_key")), true);
        row("another location's reference in other letters", "reference", QStringLiteral("\u00e9lan-1"),
            outcome(
                false,
                QStringLiteral(
                    "The reference \u00e9lan-1 names the application of \"Acme Builders\" at LOC2 already")),
            true);
    }
    void aClerkStoresNoKeyTheWindowsWouldRefuse()
    {
        if (currentEngine() != Engine::PostgreSQL)
            QSKIP("on one workstation only the windows write references and numbers");
        QFETCH(QString, column);
        QFETCH(QString, written);
        QFETCH(bool, cLocale);
        QFETCH(QString, after);
        if (cLocale) {
            useFreshCLocaleDatabase();
            signInAsAClerk(QStringLiteral("LOC1"));
            seedCodes();
            QCOMPARE(sql(QStringLiteral("SELECT lower('\u00c9')")).toString(), QStringLiteral("\u00c9"));
        }
        addApplication(QStringLiteral("LOC1"), 7, 1, kRef);
        addRegister(QStringLiteral("R-100"), 7);
        // Another location's application and another firm's number, in capitals beyond ASCII.
        addApplication(QStringLiteral("LOC2"), 8, 1, QStringLiteral("\u00c9LAN-1"));
        addRegister(QStringLiteral("\u00c9LAN/2013/1"), 8, QStringLiteral("LOC2"));
        const bool reference = column == QLatin1String("reference");
        const QString write =
            reference ? QStringLiteral("UPDATE regProcessing SET vCtrRefNo = ? WHERE npCtrId = 7")
                      : QStringLiteral("UPDATE regContractors SET vpRegNoId = ? WHERE npCtrId = 7");
        const QString read = reference
                                 ? QStringLiteral("SELECT vCtrRefNo FROM regProcessing WHERE npCtrId = 7")
                                 : QStringLiteral("SELECT vpRegNoId FROM regContractors WHERE npCtrId = 7");
        const QString before = sql(read).toString();
        DbError e;
        const bool stored = cnVEK().exec(write, {written}, &e);
        const QString now = sql(read).toString();
        if (stored) {
            QCOMPARE(outcome(true, now), after);
            return;
        }
        QCOMPARE(now, before);
        QVERIFY2(after.startsWith(QLatin1String("refused ")) && e.message().contains(after.mid(8)),
                 qPrintable(e.message()));
    }

    // Change of Basic Info's save of a registration number pasted with what a clerk cannot see, or in
    // other forms of its letters, or of a number stored with a blank at its end: refused in the rule's
    // words and nothing saved, or saved as a clerk reads it, the register's status events following it.
    void changeOfBasicInfoSavesANumberAsAClerkReadsIt_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("saved");
        const QString num = keytext::kRegistrationNumber;
        QTest::newRow("a new number ending with a zero-width space")
            << QStringLiteral("R-100") << QStringLiteral("VEK/2013/00002\u200b")
            << renametext::kNumberRefused.arg(
                   invisible(num, QStringLiteral("200B"), QStringLiteral("VEK/2013/00002")))
            << QStringLiteral("R-100");
        QTest::newRow("a new number with a Cyrillic letter")
            << QStringLiteral("R-100") << QStringLiteral("V\u0415K/2013/00002")
            << renametext::kNumberRefused.arg(
                   keytext::kMixed.arg(num, QStringLiteral("V\u0415K/2013/00002"), QStringLiteral("Cyrillic"),
                                       QStringLiteral("\u0415"), QStringLiteral("0415"),
                                       keytext::kAfter.arg(QStringLiteral("V"))))
            << QStringLiteral("R-100");
        QTest::newRow("a new number in fullwidth forms, padded")
            << QStringLiteral("R-100") << QStringLiteral(" \uff36EK/2013/00002\u3000") << QString()
            << QStringLiteral("VEK/2013/00002");
        QTest::newRow("a number stored with a blank at its end, kept")
            << QStringLiteral("VEK/2013/00002 ") << QStringLiteral("VEK/2013/00002") << QString()
            << QStringLiteral("VEK/2013/00002");
        QTest::newRow("a number stored with a no-break space at its end, changed")
            << QStringLiteral("VEK/2013/00002\u00a0") << QStringLiteral("VEK/2013/00003") << QString()
            << QStringLiteral("VEK/2013/00003");
    }
    void changeOfBasicInfoSavesANumberAsAClerkReadsIt()
    {
        QFETCH(QString, stored);
        QFETCH(QString, pasted);
        QFETCH(QString, refusal);
        QFETCH(QString, saved);
        addApplication(QStringLiteral("LOC1"), 7, 1, kRef);
        sql(QStringLiteral("UPDATE regProcessing SET nClassApproved = ? WHERE npCtrId = 7"), {kClassFour});
        addRegister(stored, 7);
        // The contractor's status event under his number as the register holds it.
        sql(QStringLiteral(
            "INSERT INTO regCtrStatuses (cpLocCode, npCtrId, vpRegNoId, npCtrStatusID, dStatus_date) "
            "SELECT 'LOC1', 7, vpRegNoId, 15, '2024-03-02' FROM regContractors WHERE npCtrId = 7"));
        const std::optional<LoadedBasicInfo> read = ChangeInfoStore(cnVEK()).search(kRef);
        QVERIFY(read);
        QVERIFY(read->registered);
        BasicInfo info;
        info.app = read->app;
        info.path = read->path;
        info.name = read->name;
        info.categoryId = read->category;
        info.classAppliedId = read->classApplied;
        info.registered = true;
        info.classApprovedId = read->classApproved;
        info.approvalDate = read->approvalDate;
        info.regNo = pasted;
        info.oldRegNo = read->regNo;
        info.appRead = read->appRead;
        info.registerRead = read->registerRead;
        info.profileRead = read->profileRead;
        info.userId = m_user;
        const QString numberBefore =
            sql(QStringLiteral("SELECT vpRegNoId FROM regContractors WHERE npCtrId = 7")).toString();
        const RenameResult r = RenameReferenceNo(cnVEK()).save(info);
        QVERIFY2(!r.error.isError(), qPrintable(r.error.message()));
        QCOMPARE(r.message, refusal);
        QCOMPARE(r.ok, refusal.isEmpty());
        const QString number =
            sql(QStringLiteral("SELECT vpRegNoId FROM regContractors WHERE npCtrId = 7")).toString();
        QCOMPARE(number, refusal.isEmpty() ? saved : numberBefore);
        QCOMPARE(sql(QStringLiteral("SELECT vpRegNoId FROM regCtrStatuses WHERE npCtrId = 7")).toString(),
                 number);
    }

    // Change of Basic Info's search of a text that no key takes says why, where nothing is stored under
    // it; an application an earlier version stored so on one workstation is found, to be corrected.
    void aSearchForWhatNoKeyTakesSaysWhy_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("found");
        QTest::newRow("nothing stored under it") << kRef << false;
        QTest::newRow("an application stored under it before") << kRef + u'\u200b' << true;
    }
    void aSearchForWhatNoKeyTakesSaysWhy()
    {
        QFETCH(QString, stored);
        QFETCH(bool, found);
        if (found && currentEngine() == Engine::PostgreSQL)
            QSKIP("the office server stores no such reference");
        addApplication(QStringLiteral("LOC1"), 7, 1, stored);
        QString refusal;
        DbError e;
        const auto read = ChangeInfoStore(cnVEK()).search(kRef + u'\u200b', &e, &refusal);
        QVERIFY2(!e.isError(), qPrintable(e.message()));
        QCOMPARE(bool(read), found);
        QCOMPARE(refusal, found ? QString() : invisible(keytext::kReference, QStringLiteral("200B"), kRef));
        if (found)
            QCOMPARE(read->app.ctrId, 7);
    }

    // Every box of a window that takes a key refuses a paste that brings a character a clerk cannot
    // see, in the rule's words, and keeps what it held: the search or the save then meets the key as
    // he reads it.
    void everyBoxOfAKeyRefusesWhatAClerkCannotSee_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("what");
        const auto row = [](const char* window, const char* box, const QString& what) {
            QTest::addRow("%s.%s", window, box)
                << QString::fromLatin1(window) << QString::fromLatin1(box) << what;
        };
        row("frmReceiveApplForm", "txtRecptno", keytext::kReceiptNumber);
        row("frmFstRegUpgrdApplicantDetails", "txtRefNo", keytext::kReference);
        row("frmTempRegApplicantDetails", "txtRefNo", keytext::kReference);
        row("frmPersonalBioData", "txtRefNo", keytext::kReference);
        row("frmInspectionDetails", "txtRefNo", keytext::kReference);
        row("frmCheckListEntry", "txtRefNo", keytext::kReference);
        row("frmFileMovementReg", "txtRefNo", keytext::kReference);
        row("frmChangeInfo", "txtRefNo", keytext::kReference);
        row("frmTransCtrDet", "txtRefNo", keytext::kReference);
        row("frmTransCtrDet", "txtTransRefNo", keytext::kReference);
        // The report of a contractor's details, which a report menu opens rather than a window's name.
        row("frmContDetrpt", "txtRefNo", keytext::kReference);
    }
    void everyBoxOfAKeyRefusesWhatAClerkCannotSee()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, what);
        everyWindowName();
        Messages boxes;
        const std::unique_ptr<QWidget> w(window == QLatin1String("frmContDetrpt") ? new frmContDetrpt
                                                                                  : windowFactory(window)());
        QVERIFY(w);
        w->show();
        auto* target = w->findChild<QLineEdit*>(box);
        QVERIFY(target);
        QVERIFY2(target->isEnabled() && !target->isReadOnly(),
                 qPrintable(box + QStringLiteral(" is closed")));
        target->setFocus();
        target->setText(QStringLiteral("X"));
        target->selectAll();
        QApplication::clipboard()->setText(kRef + u'\u200b');
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(boxes.texts(), QStringList{invisible(what, QStringLiteral("200B"), kRef)});
        QCOMPARE(target->text(), QStringLiteral("X"));
    }

private:
    QString m_user;
};

VEK_TEST_MAIN(TestKeysAsRead)
#include "tst_keysasread.moc"
