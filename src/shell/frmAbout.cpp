/*
 * Builds the About box from fixed texts and starts the system-information program on request. The
 * constructor creates the widgets, arranges them in an upper grid, a line and a lower row, then
 * sizes the dialog and connects the two buttons. The widgets are children of the dialog, which
 * deletes them with itself. The system-information button leads to StartSysInfo, which gets the
 * program's location through GetKeyValue and shows a message if nothing could be started.
 */
#include "frmAbout.h"

#include "MDIVekReg.h"
#include "platform/sys/Process.h"
#include "platform/ui/FormFrame.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"

#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vek {

namespace {

// Makes a label owned by `parent`. The palette is copied and only its WindowText role changed, the
// one QLabel draws its text with, so the other colours stay as they were.
QLabel* label(QWidget* parent, const char* name, const QString& text, qreal points, bool bold, QColor colour)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = formFont(points);
    f.setBold(bold);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

} // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent)
{
    FormFrame frame(this, QStringLiteral("frmAbout"), kCaption, FormFrame::Style::Dialog);
    frame.setOuterMargins({twips(90), twips(210), twips(210), twips(150)}, twips(90));

    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    setWindowIcon(programIcon());
    picIcon->setPixmap(programIcon().pixmap(twips(540, font()), twips(540, font())));
    picIcon->setFixedSize(twips(540, font()), twips(540, font()));

    const QColor blue(0, 0, 0xC0);
    lblTitle = label(this, "lblTitle", kTitle, 12, true, blue);
    Label1 = label(this, "Label1", kVersion, 12, true, blue);
    Label3 = label(this, "Label3", kPlatform, 8.25, false, Qt::black);
    Label2 = label(this, "Label2", kLicence, 8.25, false, Qt::black);
    lblDescription = label(this, "lblDescription", kLicensee, 9.75, true, Qt::black);
    lblDescription->setWordWrap(true);
    lblDisclaimer = label(this, "lblDisclaimer", kDisclaimer, 8.25, false, Qt::black);
    lblDisclaimer->setWordWrap(true);
    lblDisclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);

    cmdOK = new QPushButton(kOk, this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Enter presses OK.
    cmdOK->setDefault(true);
    setButtonSize(cmdOK, twips(1260, 345));
    cmdSysInfo = new QPushButton(kSysInfo, this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    setButtonSize(cmdSysInfo, twips(1260, 345));

    // Icon and identification at the top, an etched line, then the warning beside the buttons.
    auto* top = new QGridLayout;
    top->setHorizontalSpacing(twips(105));
    top->setVerticalSpacing(4);
    // The icon spans the three title rows, 0 to 2, so its height does not stretch the first one.
    top->addWidget(picIcon, 0, 0, 3, 1, Qt::AlignTop);
    top->addWidget(lblTitle, 0, 1);
    top->addWidget(Label1, 1, 1);
    top->addWidget(Label3, 2, 1);
    // Row 3 holds no widget; its minimum height is the gap between the titles and the licence
    // texts.
    top->setRowMinimumHeight(3, twips(240));
    top->addWidget(Label2, 4, 1);
    top->addWidget(lblDescription, 5, 1);
    top->setColumnStretch(1, 1);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(twips(105));
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    // Takes the spare height below the buttons, which keeps them at the top beside the warning.
    buttons->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(twips(120), 0, 0, 0);
    bottom->setSpacing(twips(150));
    bottom->addWidget(lblDisclaimer, 1);
    bottom->addLayout(buttons);
    frame.layout()->addLayout(top);
    frame.layout()->addWidget(Line1);
    frame.layout()->addLayout(bottom, 1);

    frame.setClientSizeTwips(5715, 3555);
    frame.centre();

    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
}

void frmAbout::cmdOK_Click()
{
    accept();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

// Tries two registry places in turn: the first value is used as the program to start, the second
// as the folder that holds it. The second is read only when the first cannot be; if the first is
// read but its program does not start, the message follows at once.
void frmAbout::StartSysInfo()
{
    using namespace registry;
    QString sysInfoPath;
    QString why;
    if (GetKeyValue(HKEY_LOCAL_MACHINE, gREGKEYSYSINFO, gREGVALSYSINFO, sysInfoPath)) {
        if (startProgram(sysInfoPath, &why))
            return;
    } else if (GetKeyValue(HKEY_LOCAL_MACHINE, gREGKEYSYSINFOLOC, gREGVALSYSINFOLOC, sysInfoPath)) {
        const QString program = sysInfoPath + QStringLiteral("/MSINFO32.EXE");
        // The quotes keep a folder name with spaces in one piece on the command line.
        if (QFileInfo::exists(program) && startProgram(QLatin1Char('"') + program + QLatin1Char('"'), &why))
            return;
    }
    MsgBox(kSysInfoUnavailable, vb::OKOnly);
}

// Opens the key, reads the raw bytes into a fixed buffer and turns them into text by the value's
// type: a string is decoded from the local 8-bit encoding, a number becomes its decimal digits.
bool frmAbout::GetKeyValue(registry::HKEY KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                           QString& KeyVal)
{
    using namespace registry;
    HKEY hKey = 0;
    // The common exit for failures. It empties KeyVal so that a caller who passes the same string
    // to a second attempt, as StartSysInfo does, finds no leftover in it.
    auto fail = [&] {
        KeyVal.clear();
        RegCloseKey(hKey);
        return false;
    };
    if (RegOpenKeyExA(KeyRoot, KeyName, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS)
        return fail();
    char buffer[1024] = {};
    // Goes in as the buffer's capacity and comes back as the number of bytes read. A value longer
    // than 1024 bytes makes the query fail, so the result is false and not a cut-off text.
    quint32 size = sizeof buffer;
    quint32 type = 0;
    if (RegQueryValueExA(hKey, SubKeyRef, &type, buffer, &size) != ERROR_SUCCESS)
        return fail();
    // A string value counts its closing zero.
    const int n = int(size);
    // For "AB" stored with its zero, n is 3 and length is 2. Without this the zero would become
    // part of the QString. A string stored without the zero keeps its full length.
    const int length = (n > 0 && buffer[n - 1] == '\0') ? n - 1 : n;
    const QByteArray text(buffer, length);
    switch (type) {
    case REG_SZ:
        KeyVal = QString::fromLocal8Bit(text);
        break;
    case REG_DWORD: {
        quint32 number = 0;
        // The lowest byte is stored first, so the loop starts at the highest. Bytes 10 01 00 00
        // (hex) give 0x00000110, shown as "272". It reads `buffer` up to n because `text` may have
        // lost a final zero byte that belongs to the number; bytes beyond n count as 0.
        for (int i = 3; i >= 0; --i)
            number = (number << 8) | quint8(i < n ? buffer[i] : 0);
        KeyVal = QString::number(number);
        break;
    }
    default:
        break;
    }
    RegCloseKey(hKey);
    return true;
}

} // namespace vek
