#pragma once

// What the README tells a new office to fill outside the windows: the rows of its table under
// "What a new office fills", each with its tables, its columns and the INSERT example it gives;
// and the example rows of what a recommended class needs.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace vek::test {

// One row of the README's table of what an office fills outside the windows.
struct NewOfficeReadmeRow
{
    QStringList tables;
    QStringList columns; // empty where the README points elsewhere ("see the criteria group window")
    QString example;     // the INSERT statement given, empty where a tool writes the rows
};

// The README beside the sources: this file's path is relative to the build folder, one above the
// program's, unless the compiler was given it whole.
inline QString newOfficeReadmePath()
{
    QString source = QString::fromUtf8(__FILE__);
    if (QDir::isRelativePath(source))
        source = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).filePath(source);
    return QDir::cleanPath(QFileInfo(source).absolutePath() + QStringLiteral("/../../README.md"));
}

// The backquoted names of a table cell, each up to its first blank ("`nFeeHdId` (1 ...)").
inline QStringList newOfficeQuoted(const QString& cell)
{
    QStringList names;
    static const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
    for (auto it = quoted.globalMatch(cell); it.hasNext();)
        names << it.next().captured(1).section(u' ', 0, 0);
    return names;
}

// The lines of the README's section headed `heading`, up to the next heading; empty with `problem`
// filled when the README cannot be read or has no such section.
inline QStringList readmeSectionLines(const QString& heading, QString* problem)
{
    QFile file(newOfficeReadmePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *problem = QStringLiteral("cannot read %1").arg(file.fileName());
        return {};
    }
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype start = text.indexOf(heading);
    if (start < 0) {
        *problem = QStringLiteral("the README has no section \"%1\"").arg(heading);
        return {};
    }
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("\n##+ ")), start + heading.size());
    return text.mid(start, end < 0 ? -1 : end - start).split(u'\n');
}

// The lines of item `n` of a numbered list in the README's section headed `heading` (from the line
// that starts "n. " to the next item, a line that starts unindented, or the section's end); empty
// with `problem` filled when there is no such item.
inline QStringList readmeNumberedItem(const QString& heading, int n, QString* problem)
{
    const QStringList lines = readmeSectionLines(heading, problem);
    const QString start = QString::number(n) + QStringLiteral(". ");
    QStringList item;
    for (const QString& line : lines) {
        if (item.isEmpty()) {
            if (line.startsWith(start))
                item << line;
            continue;
        }
        if (!line.isEmpty() && !line.startsWith(u' '))
            break;
        item << line;
    }
    if (problem->isEmpty() && item.isEmpty())
        *problem = QStringLiteral("the README's section \"%1\" has no item %2").arg(heading).arg(n);
    return item;
}

// The code blocks of a list item, as printed: runs of lines indented by seven blanks or more, each
// line without those seven, a line that ends in a backslash joined to the next.
inline QList<QStringList> readmeCodeBlocks(const QStringList& item)
{
    QList<QStringList> blocks;
    bool inBlock = false;
    bool continued = false;
    for (const QString& line : item) {
        if (!line.startsWith(QLatin1String("       ")) || line.trimmed().isEmpty()) {
            inBlock = continued = false;
            continue;
        }
        if (!inBlock) {
            blocks.append(QStringList());
            inBlock = true;
        }
        const QString text = line.mid(7);
        if (continued)
            blocks.last().last() += u' ' + text.trimmed();
        else
            blocks.last() << text;
        continued = blocks.last().last().endsWith(u'\\');
        if (continued)
            blocks.last().last().chop(1);
    }
    return blocks;
}

// The words of a command line as the shell splits it: blanks between words, double quotes around a
// word's blanks; what the shell would expand ($OPTS) is kept as written.
inline QStringList shellWords(const QString& line)
{
    QStringList words;
    QString word;
    bool quoted = false, inWord = false;
    for (const QChar c : line) {
        if (c == u'"') {
            quoted = !quoted;
            inWord = true;
        } else if (c.isSpace() && !quoted) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    return words;
}

// The lines of the README's table rows (those starting "| `") in the section headed `heading`; empty
// with `problem` filled as readmeSectionLines fills it.
inline QStringList readmeTableLines(const QString& heading, QString* problem)
{
    QStringList lines;
    for (const QString& line : readmeSectionLines(heading, problem))
        if (line.startsWith(QLatin1String("| `")))
            lines << line;
    return lines;
}

// The indented blocks (four blanks) of the README's section headed `heading`, each as printed: its
// lines without the four blanks, joined by line breaks; empty with `problem` filled as
// readmeSectionLines fills it.
inline QStringList readmeIndentedBlocks(const QString& heading, QString* problem)
{
    QStringList blocks;
    QStringList block;
    for (const QString& line : readmeSectionLines(heading, problem)) {
        if (line.startsWith(QLatin1String("    "))) {
            block << line.mid(4);
        } else if (!block.isEmpty()) {
            blocks << block.join(u'\n');
            block.clear();
        }
    }
    if (!block.isEmpty())
        blocks << block.join(u'\n');
    return blocks;
}

// The first statement of the README's "What the system does not do yet" that starts with `start`;
// empty with `problem` filled when there is none.
inline QString notYetReadmeStatement(const QString& start, QString* problem)
{
    for (const QString& block :
         readmeIndentedBlocks(QStringLiteral("## What the system does not do yet"), problem))
        if (block.startsWith(start))
            return block;
    if (problem->isEmpty())
        *problem = QStringLiteral("the README gives no statement that starts \"%1\"").arg(start);
    return QString();
}

// The statement the README's "What the system does not do yet" gives to enter an approved firm in
// the register (its indented block, as printed); empty with `problem` filled when it has none.
inline QString registerReadmeStatement(QString* problem)
{
    return notYetReadmeStatement(QStringLiteral("INSERT INTO regContractors "), problem);
}

// The statement the same section gives to change a registered firm's row after its upgrading or
// review was approved; empty with `problem` filled when it has none.
inline QString registerUpgradeReadmeStatement(QString* problem)
{
    return notYetReadmeStatement(QStringLiteral("UPDATE regContractors "), problem);
}

// The rows of the table in the README's order; empty with `problem` filled when the README cannot
// be read or the section or a row is not as the table's form wants it.
inline QList<NewOfficeReadmeRow> newOfficeReadmeRows(QString* problem)
{
    const QStringList lines = readmeTableLines(QStringLiteral("### What a new office fills"), problem);
    if (!problem->isEmpty())
        return {};
    QList<NewOfficeReadmeRow> rows;
    for (const QString& line : lines) {
        const QStringList cells = line.split(QStringLiteral(" | "));
        if (cells.size() < 4) {
            *problem = QStringLiteral("a row without four cells: %1").arg(line);
            return {};
        }
        NewOfficeReadmeRow row;
        row.tables = newOfficeQuoted(cells.at(0));
        if (cells.at(1).startsWith(u'`'))
            row.columns = newOfficeQuoted(cells.at(1));
        static const QRegularExpression insert(QStringLiteral("`(INSERT INTO [^`]+)`"));
        row.example = insert.match(cells.at(3)).captured(1);
        rows << row;
    }
    return rows;
}

// One row of the README's example of what a recommended class needs: an item of a criteria group
// with the number required and the prorata weight that the minimum criteria weights give it.
struct RecommendationReadmeRow
{
    QString group;
    QString item;
    double required = 0;
    double prorata = 0;
};

// The README's section on what a recommended class needs, as the program's messages name it.
inline const QString kRecommendationSection = QStringLiteral("What a recommended class needs");

// The example rows of that section, in the README's order; empty with `problem` filled when the
// section or a row is not as the table's form wants it.
inline QList<RecommendationReadmeRow> recommendationReadmeRows(QString* problem)
{
    const QStringList lines = readmeTableLines(QStringLiteral("### ") + kRecommendationSection, problem);
    if (!problem->isEmpty())
        return {};
    QList<RecommendationReadmeRow> rows;
    for (const QString& line : lines) {
        const QStringList cells = line.split(QStringLiteral(" | "));
        bool required = false, prorata = false;
        RecommendationReadmeRow row;
        if (cells.size() >= 4) {
            row.group = QString(cells.at(0)).remove(u'|').remove(u'`').trimmed();
            row.item = QString(cells.at(1)).remove(u'`').trimmed();
            row.required = cells.at(2).trimmed().toDouble(&required);
            row.prorata = cells.at(3).trimmed().toDouble(&prorata);
        }
        if (row.group.isEmpty() || row.item.isEmpty() || !required || !prorata) {
            *problem = QStringLiteral("a row not as the table's form wants it: %1").arg(line);
            return {};
        }
        rows << row;
    }
    if (rows.isEmpty())
        *problem = QStringLiteral("the README's example of a recommended class has no rows");
    return rows;
}

} // namespace vek::test
