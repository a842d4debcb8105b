// The update difference list of a whole design on both back ends: the groups it writes under the
// work-breakdown path from the kept and the current calculation lines of the work tables.
#include "revisions/DiffLog.h"
#include "RevisionWorkFixture.h"
#include "calcsheets/UpdateDiff.h"
#include "foundation/SheetKinds.h"

using namespace zq;
using namespace zqtest;

namespace {

// One formula line as the editor stores it.
QString Formula(const char *display)
{
    return QStringLiteral("<line><txt>x</txt><dsp>%1</dsp></line>").arg(QString::fromUtf8(display));
}

// A side of a row: block and line from 1 and the text, padded to the column.
QString Side(int block, int line, const QString &text)
{
    return QStringLiteral(" %1/%2 : %3").arg(block, 3).arg(line, 3).arg(text);
}

// The log's columns are counted in bytes of the program's code page: two for a full-width
// character.
QString Pair(const QString &left, const QString &right)
{
    qsizetype bytes = 0;
    for (const QChar c : left)
        bytes += c.unicode() < 0x80 ? 1 : 2;
    return left + QString(71 - bytes, u' ') + QStringLiteral(" ｜ ") + right;
}

class DiffLogTest : public RevisionWorkTest
{
protected:
    // The calculation row's current block and, when given, the kept one.
    void Blocks(qint32 row, const QString &now, const std::optional<QString> &before)
    {
        QString xml = QStringLiteral("<ROOT><blcalc>%1</blcalc>").arg(now);
        if (before)
            xml += QStringLiteral("<blcalc_old>%1</blcalc_old>").arg(*before);
        const auto doc = Doc(xml + QStringLiteral("</ROOT>"));
        EditRow<TTblCLW>(work, row,
                         [&](TTblCLW &t) { StoreDocument(t, clwCALCLISTSANSIKI, *doc); });
    }
    QStringList Run()
    {
        TDiffLog log(disp);
        log.ProgressStart = [&](int maximum) { this->maximum = maximum; };
        log.ProgressMove = [&](int position) { this->position = position; };
        log.Run(nullptr);
        return log.Lines;
    }
    static QString SheetLine(const char *name)
    {
        TLsObj sheet;
        sheet.LsTyp = 0x431000;
        return QStringLiteral("       (%1 : %2)")
            .arg(SheetCaption(sheet.LsTyp, &sheet), QString::fromUtf8(name));
    }
    const QStringList path{
        QStringLiteral("[事業区分] : 河川"), QStringLiteral("[工事区分] : 護岸工事"),
        QStringLiteral("   [工    種] : 護岸工"), QStringLiteral("      [種    別] : ブロック積")};
    int maximum = -1, position = -1;
};

TEST_P(DiffLogTest, OneChangedLineOfAGeneralSheetGivesOneGroupUnderItsPath)
{
    Blocks(2, Formula("L = 1.0") + Formula("B = 2.0"), Formula("L = 1.5") + Formula("B = 2.0"));
    Blocks(1, Formula("H = 3.0"), Formula("H = 3.0"));
    ASSERT_NO_FATAL_FAILURE(Load());
    const QStringList expected =
        path + QStringList{SheetLine("計算A"), QStringLiteral("         [細    別] : 基礎"),
                           calcsheets::TUpdateDiffList::ColumnHeading(),
                           Pair(Side(1, 1, QStringLiteral("L = 1.0")),
                                Side(1, 1, QStringLiteral("L = 1.5"))),
                           QString()};
    EXPECT_EQ(Run(), expected);
    // The design's node and its 14 nodes each move the bar by 1000, with or without sheets.
    EXPECT_EQ(maximum, 15000);
    EXPECT_EQ(position, 15000);
}

TEST_P(DiffLogTest, TwoSheetsUnderOneKindPrintItsPathOnce)
{
    Sheet(work, 91, 9, 0x431000, "計算C", 2);
    Calc(work, 3, 91, 11);
    Blocks(2, Formula("L = 1.0"), Formula("L = 2.0"));
    Blocks(3, Formula("W = 4.0"), Formula("W = 5.0"));
    ASSERT_NO_FATAL_FAILURE(Load());
    const QStringList lines = Run();
    EXPECT_EQ(lines.mid(0, 5), path + QStringList{SheetLine("計算A")});
    const qsizetype second = lines.indexOf(SheetLine("計算C"));
    ASSERT_GT(second, 5);
    EXPECT_EQ(lines.mid(second + 1, 1), QStringList{QStringLiteral("         [細    別] : 天端")});
    EXPECT_EQ(lines.filter(QStringLiteral("[種    別]")).size(), 1);
    EXPECT_EQ(lines.filter(QStringLiteral("[工    種]")).size(), 1);
}

TEST_P(DiffLogTest, ANeverRevisedRowListsEveryCurrentLineAsInserted)
{
    // A drawing line names its file before its kind word, which ends the line in the stored text.
    Blocks(2,
           Formula("L = 1.0") + QStringLiteral("<line><fnm>全体.dxf</fnm><typ>全体図</typ></line>"),
           std::nullopt);
    ASSERT_NO_FATAL_FAILURE(Load());
    const QStringList lines = Run();
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines.mid(7, 2),
              (QStringList{Pair(Side(1, 1, QStringLiteral("L = 1.0")), QString()),
                           Pair(Side(2, 1, QStringLiteral("詳細図(A3版) 全体.dxf")), QString())}));
}

TEST_P(DiffLogTest, ALineNamingADeletedSheetIsIgnored)
{
    const QString linked = QStringLiteral("<line><cln>140</cln><typ>計算書</typ></line>");
    Blocks(2, Formula("L = 1.0") + linked, Formula("L = 1.0"));
    // Live: the linked sheet is a new line of the block; deleted: nothing differs.
    ASSERT_NO_FATAL_FAILURE(Load());
    QStringList lines = Run();
    ASSERT_EQ(lines.size(), 9);
    TLsObj sheet;
    sheet.LsTyp = 0x431000;
    EXPECT_EQ(lines[7],
              Pair(Side(2, 1, SheetCaption(sheet.LsTyp, &sheet) + QStringLiteral(" － 計算B")),
                   QString()));
    SheetQuantity(work, 140, 0, 0, 1);
    EXPECT_EQ(Run(), QStringList());
}

ZQ_DB_TEST_SUITE(DiffLogTest);

} // namespace
