/*
 * Sets up the work tables of one design and opens the input-support list over them. SetUp writes
 * the attributes, the tree rows, their quantities and the sheet with its lines, in that order
 * because the quantities go into rows that must exist, and calls Load last so that the display is
 * filled from finished tables. Tests change the tables through the same helpers before asking
 * Model for a list. TreePlan and LinePlan read the stored design quantities back, independent of
 * the model's rows.
 */
#pragma once
// A small design for the input-support list on both back ends: 護岸工事 > 護岸工 > ブロック積 with
// level-4 items of every kind the list treats apart, one of them with a 代価表 of three elements.
#include "../mainwindow/TreeWorkFixture.h"
#include "controls/VstNodes.h"
#include "foundation/XMLTag.h"
#include "handover/inputsupport/InpSupLstModel.h"

namespace zqtest {

using namespace zq;

namespace inpsup {

// Level-4 items take quantity input (flag 8).
constexpr const char *kItemFlag = "000001101";
// Differs from kItemFlag in the last character, index 8 counted from 0.
constexpr const char *kOffFlag = "000001100";

inline QString Block(std::initializer_list<std::pair<const char *, QString>> items,
                     const char *block = "%blcalc")
{
    TXMLTag doc;
    TXMLNode *node = doc.ForceNode(doc.ForceRoot(), {QString::fromLatin1(block)});
    for (const auto &[name, value] : items)
        doc.WriteString(node, value, QString::fromLatin1(name));
    return doc.GetTagText();
}

// A factor of 0 does not wipe out the quantity: with two digits, 12.345 is listed as 12.35 in the
// new unit.
inline QString Conversion(const char *unit, int32_t factor)
{
    TTrCnvMarume c;
    c.Active = 1;
    c.Unit = QString::fromUtf8(unit);
    c.Factor = factor;
    c.ConvKind = 1;
    c.ConvDigits = 2;
    QString text;
    WriteTrCnvMarume(c, text);
    return text;
}

} // namespace inpsup

class InpSupWorkTest : public TreeWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        TreeWorkTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before rows are written.
        if (HasFatalFailure())
            return;
        GlobalSettings.BasicSumMPlanNumCal = true;
        GlobalSettings.BasicSumStyle_08000 = 0;
        Attributes(0, 0);
        // 護岸工事 > 護岸工 > ブロック積 > 基礎 (代価表 of three elements), 天端 (no quantity
        // input), 一式 (unit 式), 換算 (conversion of factor 0), 据付 (式, 2.5)
        Row(work, 1, 0, 0, 0, "河川");
        Row(work, 2, 1, 1, 0, "護岸工事");
        Row(work, 8, 2, 2, 0, "護岸工");
        Row(work, 9, 3, 8, 0, "ブロック積", 0x30000);
        Row(work, 10, 4, 9, 0, "基礎", 0x30000, inpsup::kItemFlag);
        Row(work, 11, 4, 9, 1, "天端", 0x30000, inpsup::kOffFlag);
        Row(work, 12, 4, 9, 2, "一式", 0x30000, inpsup::kItemFlag);
        Row(work, 13, 4, 9, 3, "換算", 0x30000, inpsup::kItemFlag);
        Row(work, 15, 4, 9, 4, "据付", 0x30000, inpsup::kItemFlag);
        // The calculated quantity equals the previous one, so a changed design keeps the previous
        // design quantity 7 while an initial one takes 8.25.
        Tree(10, "m3", 8.25L, 8.25L, 0, 7, {});
        Tree(11, "m3", 3, 3, 0, 0, {});
        // An item in 式 counts as one whole: 0.3 here and 2.5 below both give 1.
        Tree(12, "式", 0.3L, 0, 0, 0, {});
        Tree(13, "m3", 12.345L, 0, 0, 0, inpsup::Conversion("t", 0));
        Tree(15, "式", 2.5L, 0, 0, 0, {});
        Sheet(work, 90, 10, 0x4A1000, "代価表", 0);
        Line(100, 0, 0, 90, {}, 0, 0);
        Line(101, 6, 1, 90,
             inpsup::Block({{"%unt", QStringLiteral("m2")}, {"%zcd", QStringLiteral("Z1")}}), 4.44L,
             4.44L, "00000000000000000000001110");
        // The flags differ from those of 要素101 in the fourth character from the end, which keeps
        // this element off the list unless DspNoRenLv6 is set.
        Line(102, 6, 2, 90, inpsup::Block({{"%unt", QStringLiteral("本")}}), 6, 0,
             "00000000000000000000000110");
        // The entered 9 is in the text and in the design column alike, and a transfer leaves it
        // there although 3 was calculated.
        Line(103, 6, 3, 90,
             inpsup::Block({{"%unt", QStringLiteral("m")}, {"%inp_plannum", QStringLiteral("9")}}),
             3, 0, "00000000000000000000001110", 9);
        Load();
    }
    // One revision makes it a changed design, none an initial one; renkei 1 is the link whose
    // received figures the list shows.
    void Attributes(int revisions, int renkei)
    {
        auto t = WorkTable<TTblATW>(work);
        t->First();
        t->ReadRecord();
        t->Edit();
        t->SetSmallint(t->IndexOfField(QStringLiteral("KOJIUPCOUNT")), qint16(revisions));
        t->SetSmallint(t->IndexOfField(QStringLiteral("RENKEIKUBN")), qint16(renkei));
        t->SetString(t->IndexOfField(QStringLiteral("KOJINAME")), QStringLiteral("堤防改修工事"));
        t->Post();
    }
    void Tree(qint32 no, const char *unit, Extended calc, Extended prevCalc, Extended plan,
              Extended prevPlan, const QString &conversion)
    {
        auto t = WorkTable<TTblTRW>(work);
        ASSERT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        t->Edit();
        t->SetString(trwMSYOTANI, QString::fromUtf8(unit));
        t->SetFloat(trwKONKCALCNUM, calc);
        t->SetFloat(trwZENKCALCNUM, prevCalc);
        t->SetFloat(trwKONKPLANNUM, plan);
        t->SetFloat(trwZENKPLANNUM, prevPlan);
        t->SetString(trwCONVERTTBL, conversion);
        t->Post();
    }
    void SetTreeText(qint32 no, int field, const QString &text)
    {
        auto t = WorkTable<TTblTRW>(work);
        ASSERT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        t->Edit();
        t->SetString(field, text);
        t->Post();
    }
    // The calculated quantity is stored as the previous one too, so an element starts out
    // unchanged. Short flags are filled with 0 on the right up to 32 characters.
    void Line(qint32 no, qint16 level, qint32 order, qint32 sheet, const QString &text,
              Extended calc, Extended prevPlan, const char *flag = "", Extended plan = 0)
    {
        auto t = NewUnitRow(work, no, sheet, level, order);
        t->SetSmallint(tlwSENTAKUSIGN, 1);
        t->SetString(tlwTANSLISTNAME, QStringLiteral("要素%1").arg(no));
        t->SetString(tlwTANSLISTSANSIKI, text);
        t->SetFloat(tlwTANSLISTNUM1, calc);
        t->SetFloat(tlwZENKTANSLISTNUM1, calc);
        t->SetFloat(tlwTANSPLANNUM, plan);
        t->SetFloat(tlwZENKTANSPLANNUM, prevPlan);
        t->SetString(tlwFLAG, QString::fromLatin1(flag).leftJustified(32, u'0'));
        t->Post();
    }
    Extended TreePlan(qint32 no)
    {
        auto t = WorkTable<TTblTRW>(work);
        EXPECT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        return t->GetFloat(trwKONKPLANNUM);
    }
    Extended LinePlan(qint32 no)
    {
        auto t = WorkTable<TTblTLW>(work);
        EXPECT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        return t->GetFloat(tlwTANSPLANNUM);
    }
    std::unique_ptr<TInpSupLstModel> Model(const TUISLConfigObj &config = {})
    {
        auto m = std::make_unique<TInpSupLstModel>(disp, config, TUISLOptions());
        m->Load();
        return m;
    }
    // "level:name" of every row.
    static QStringList Names(const TInpSupLstModel &m)
    {
        QStringList out;
        for (const auto &r : m.Rows)
            out << QStringLiteral("%1:%2").arg(r->Level).arg(r->Name);
        return out;
    }
    // Takes the first match. Without one it records a failure and returns the first row so that
    // the reference stays valid, which needs a list that is not empty.
    const TSupObj &RowNamed(const TInpSupLstModel &m, const char *name)
    {
        for (const auto &r : m.Rows)
            if (r->Name == QString::fromUtf8(name))
                return *r;
        ADD_FAILURE() << name;
        return *m.Rows.front();
    }

    // Declared before disp, whose constructor takes it: members are built in this order.
    TVstNodes nodes;
    TVstDisp disp{nodes, db};
};

} // namespace zqtest
