// The bulk rounding update against a small work and tree master on both back ends: which nodes
// take which roundings, which rows are written, what the user is asked and told, and what goes
// to the debug output only.
#include "revisions/MarumeUpd.h"
#include "RevisionWorkFixture.h"
#include "TreeMasterRows.h"
#include "formula/Marume.h"

#include <QLoggingCategory>

using namespace zq;
using namespace zqtest;

namespace {

// A quantity rounding of a node of Level with the first target's kind and digits.
QString Rounding(int level, uint8_t kind, int32_t digits)
{
    // ClearMarume comes first so that every part of the record but the first target's kind and
    // digits holds its cleared value, which keeps the written text the same from call to call.
    TMarume m;
    ClearMarume(m);
    m.A.Kind = kind;
    m.A.Digits = digits;
    QString text;
    // The node exists only to hand its level to WriteTrMarume. It is a temporary that lives until
    // the end of this statement, so the raw pointer must not be kept.
    WriteTrMarume(NewTrObj(qint16(level)).get(), m, text);
    return text;
}

// A conversion into Unit by Factor, switched on.
QString Conversion(const char *unit, int32_t factor)
{
    TTrCnvMarume c;
    c.Active = 1;
    c.Unit = QString::fromUtf8(unit);
    c.Factor = factor;
    QString text;
    WriteTrCnvMarume(c, text);
    return text;
}

// The text of an untouched record. Row 10 starts with it, to show that a stored text equal to the
// defaults is replaced by an empty one.
QString DefaultConversion()
{
    QString text;
    WriteTrCnvMarume(TTrCnvMarume(), text);
    return text;
}

// The debug lines of the update while the guard lives.
class DebugLines
{
public:
    DebugLines()
    {
        // Debug output of the category has to be switched on by a rule, or the handler below might
        // never see the lines.
        QLoggingCategory::setFilterRules(QStringLiteral("zq.revisions.marume.debug=true"));
        s_lines.clear();
        // Qt takes a plain function pointer here, so the lambda can capture nothing and has to
        // collect into a static list. Messages of other categories are dropped while the guard
        // lives, not passed on to the previous handler.
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &context, const QString &text) {
                if (QLatin1String(context.category) == QLatin1String("zq.revisions.marume"))
                    s_lines << text;
            });
    }
    ~DebugLines()
    {
        // The handler and the rules are global to the process, so both are put back for the tests
        // that follow.
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    // Shared by all guards and emptied by each constructor, so guards must not overlap. The lines
    // stay readable after the guard is gone.
    static inline QStringList s_lines;

private:
    QtMessageHandler m_previous;
};

struct Steps : IMarumeUpdProgress
{
    // Stays -1 if Start is never called, which no node count can equal.
    int maximum = -1;
    QStringList captions;
    void Start(int max) override { maximum = max; }
    void Step(const QString &caption) override { captions << caption; }
};

class MarumeUpdTest : public RevisionWorkTest
{
protected:
    void SetUp() override
    {
        RevisionWorkTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before the tables are touched.
        if (HasFatalFailure())
            return;
        // The city must equal the one in the tree master rows below, or the update would find no
        // master for the design.
        Attributes(QStringLiteral("99999"));
        TTblTRM(&Db()).CreateTable();
        // D2 brings only a conversion, E2 only a rounding, D3 both and the rest neither, so a
        // result shows which source each half came from.
        AddTreeMasterRows(
            Db(), {
                      {1, "99999", 0, "A1", "河川"},
                      {1, "99999", 1, "B1", "護岸工事"},
                      {1, "99999", 2, "C1", "護岸工"},
                      {1, "99999", 3, "D1", "ブロック積"},
                      {1, "99999", 4, "E1", "基礎"},
                      {1, "99999", 3, "D2", "土工", "", Conversion("t", 2)},
                      {1, "99999", 4, "E2", "掘削", "", {}, Rounding(4, 5, 1)},
                      {1, "99999", 3, "D3", "盛土", "", Conversion("m3", 1), Rounding(3, 6, 0)},
                  });
        TTblLIM lists(&Db());
        lists.Open();
        const auto list = [&](int group, const QString &convert, const QString &rounding) {
            lists.Append();
            lists.SetString(limLISTKUBN, SheetGroupCode(group));
            lists.SetString(limCONVERTTBL, convert);
            lists.SetString(limMARUME, rounding);
            lists.Post();
        };
        // The first list has no rounding, the second has both texts. Row 12 with code D2 thus ends
        // as t x 2 from the tree master and 4/2 from the second list.
        list(0x30000, Conversion("m2", 1), QString());
        list(0x40000, Conversion("m3", 1), Rounding(3, 4, 2));
        lists.Close();
    }
    void Attributes(const QString &city)
    {
        EditAttributes(work, [&](TTblATW &atw) {
            atw.SetSmallint(atw.IndexOfField(QStringLiteral("GYOMUKUBN")), 1);
            atw.SetSmallint(atw.IndexOfField(QStringLiteral("SYSTEMKUBN")), 1);
            atw.SetString(atw.IndexOfField(QStringLiteral("JICHITAICODE")), city);
            atw.SetString(atw.IndexOfField(QStringLiteral("KOJIBUGAKYMD")),
                          QStringLiteral("20240401"));
        });
    }
    // Names code, own texts and the rounding-changed flag of a tree row.
    void SetRow(qint32 no, const char *code, const QString &convert, const QString &rounding,
                int changed)
    {
        // The test passes 1 for the flag. A written row comes back with 0, so a 1 left afterwards
        // shows that the update did not write it.
        EditRow<TTblTRW>(work, no, [&](TTblTRW &t) {
            t.SetString(trwMSYOCODE, QString::fromLatin1(code));
            t.SetString(trwCONVERTTBL, convert);
            t.SetString(trwTREEMARUME, rounding);
            t.SetFlag(trfRoundingChanged, changed);
        });
    }
    // "conversion unit x factor | quantity kind/digits | flag", "-" for an empty text.
    QString Stored(qint32 no)
    {
        // The texts are decoded instead of compared raw, so a case can be given in short form:
        // unit t, factor 2, kind 4, digits 2 and a cleared flag read "tx2|4/2|0".
        const auto t = StoredRow<TTblTRW>(no);
        if (!t)
            return QStringLiteral("gone");
        const QString convert = t->GetString(trwCONVERTTBL);
        const QString rounding = t->GetString(trwTREEMARUME);
        QString c = QStringLiteral("-"), r = QStringLiteral("-");
        if (!convert.isEmpty()) {
            TTrCnvMarume rec;
            ReadTrCnvMarume(rec, convert);
            c = QStringLiteral("%1x%2").arg(rec.Unit).arg(rec.Factor);
        }
        if (!rounding.isEmpty()) {
            TMarume m;
            ClearMarume(m);
            // The rounding is read for a node of the row's own level, matching the level that
            // Rounding was given when the text was written.
            ReadTrMarume(NewTrObj(t->GetSmallint(trwTREELEVEL)).get(), m, rounding);
            r = QStringLiteral("%1/%2").arg(m.A.Kind).arg(m.A.Digits);
        }
        return c + u'|' + r + u'|' + QString::number(t->GetFlag(trfRoundingChanged));
    }
};

TEST_P(MarumeUpdTest, NodesTakeTheListAndTreeMastersRoundingsAndOnlyChangedRowsAreWritten)
{
    SetRow(9, "D1", QString(), Rounding(3, 3, 0), 1);
    SetRow(12, "D2", QString(), Rounding(3, 2, 1), 1);
    SetRow(13, "E2", QString(), QString(), 1);
    SetRow(10, "E1", DefaultConversion(), Rounding(4, 1, 3), 1);
    SetRow(11, "E1", QString(), QString(), 1);
    SetRow(7, "D3", Conversion("m3", 1), Rounding(3, 6, 0), 1);
    SetRow(14, "X9", Conversion("kg", 3), Rounding(3, 2, 2), 1);
    SetRow(6, "D2", QString(), QString(), 1);
    ASSERT_NO_FATAL_FAILURE(Load());
    // Hidden nodes are updated too; a row gone since the tree was loaded is passed over.
    nodes.SetVisible(Node(13), false);
    {
        // The row goes only after Load, so the tree still has node 6 while its record is missing.
        // The block closes the table before the update runs.
        auto t = WorkTable<TTblTRW>(work);
        // Delete acts on the current record, so a failed search must end the test before another
        // row is lost.
        ASSERT_TRUE(t->FindKey({6}));
        t->Delete();
    }

    // Created after Load, so the list holds only lines logged from here on.
    DebugLines debug;
    Steps steps;
    TMarumeUpd update;
    update.Setup(disp);
    update.Execute(&steps);

    const struct
    {
        qint32 no;
        const char *stored;
        const char *why;
    } cases[] = {
        {9, "m2x1|3/0|0", "the list's conversion; its own rounding, the master's being empty"},
        {12, "tx2|4/2|0", "the master's conversion over the list's; the list's rounding"},
        {13, "m3x1|5/1|0", "hidden: the list's conversion, the master's rounding"},
        {10, "-|-|0", "texts equal to the defaults become empty and are written"},
        {11, "-|-|1", "defaults already empty: not written"},
        {7, "m3x1|6/0|1", "already the master's: not written"},
        {14, "kgx3|2/2|1", "not in the master: left as it was"},
        {6, "gone", "no row"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Stored(c.no), QString::fromLatin1(c.stored)) << c.no << ": " << c.why;
    // Rows 9, 12, 13 and 10, the ones whose flag went to 0. A higher count would mean that a node
    // outside the table was written too.
    EXPECT_EQ(update.Written(), 4);
    // A missing master or row must not interrupt the user; both are looked for in the debug lines
    // instead.
    EXPECT_TRUE(script->shown.empty()) << Shown();
    EXPECT_TRUE(DebugLines::s_lines.contains(QStringLiteral("マスタがない [14 / X9 石積]")))
        << DebugLines::s_lines.join(u'\n').toStdString();
    EXPECT_TRUE(DebugLines::s_lines.contains(QStringLiteral("ツリーがない [6 / D2 更新済]")))
        << DebugLines::s_lines.join(u'\n').toStdString();

    // Every node once, in tree order, the bar long enough for all of them.
    QStringList order;
    for (TVstNode *n = nodes.GetFirst(); n; n = n->GetNext())
        order << n->Text();
    // Comparing whole lists catches a skipped, repeated or misplaced node at once.
    EXPECT_EQ(steps.captions, order);
    EXPECT_EQ(steps.maximum, order.size());
    EXPECT_TRUE(steps.captions.contains(Node(13)->Text()));
}

TEST_P(MarumeUpdTest, ConfirmAsksOnlyWhenTheMasterHasRowsForTheDesign)
{
    const QString question = QStringLiteral(
        "現在設定されている丸め設定を、最新のマスタの丸め設定に更新します。\r\nよろしいですか？");
    const struct
    {
        const char *city;
        MsgAnswer answer;
        int result;
        MsgKind kind;
        QString text;
    } cases[] = {
        {"99999", MsgAnswer::Yes, 1, MsgKind::Confirm, question},
        {"99999", MsgAnswer::No, 2, MsgKind::Confirm, question},
        {"12345", MsgAnswer::Yes, 2, MsgKind::Error,
         QStringLiteral("丸め設定の更新に利用可能なマスタがありません。")},
    };
    ASSERT_NO_FATAL_FAILURE(Load());
    for (const auto &c : cases) {
        // The design is loaded once and only its attribute record changes, so the last case also
        // needs the new city to be noticed without another Load.
        Attributes(QString::fromLatin1(c.city));
        script->shown.clear();
        // The error case has Yes waiting as well, yet expects 2: without a master the answer must
        // not start the update.
        script->answers = {c.answer};
        TMarumeUpd update;
        update.Setup(disp);
        EXPECT_EQ(update.Confirm(), c.result) << c.city;
        // Exactly one message per case, and a fatal check because the next lines index the first
        // entry.
        ASSERT_EQ(script->shown.size(), 1u) << Shown();
        EXPECT_EQ(script->shown[0].kind, c.kind);
        EXPECT_EQ(script->shown[0].text, c.text);
        EXPECT_EQ(script->shown[0].caption,
                  c.kind == MsgKind::Error ? QStringLiteral("エラー") : QStringLiteral("確認"));
    }
}

ZQ_DB_TEST_SUITE(MarumeUpdTest);

} // namespace
