#pragma once
// The work of the summaries' tests: a small design on both back ends with the helpers that set
// tree and unit-quantity rows, their roundings, conversions and calculation blocks.
#include "../mainwindow/TreeWorkFixture.h"

#include "database/DesignTables.h"
#include "formula/Marume.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"

#include "Utf8Text.h"

namespace zqtest {

using namespace zq;

// Flag 8 (tallied) on, picked up, expanded and shown.
inline constexpr const char *kTallied = "000001101";

inline QString RoundingText(uint8_t kind, int32_t digits)
{
    TMarume m;
    InitMarume(skOriginalSummary, m);
    m.A.Kind = kind;
    m.A.Digits = digits;
    TTrObj item;
    item.TrLvl = 4;
    QString text;
    WriteTrMarume(&item, m, text);
    return text;
}

inline QString ConversionText(const char *unit, int32_t factor, uint8_t kind = 1,
                              int32_t digits = 3)
{
    TTrCnvMarume c;
    c.Active = 1;
    c.Unit = U(unit);
    c.Factor = factor;
    c.ConvKind = kind;
    c.ConvDigits = digits;
    QString text;
    WriteTrCnvMarume(c, text);
    return text;
}

inline QString TotalRoundingText(uint8_t kind, int32_t digits)
{
    TMarume m;
    ClearMarume(m);
    m.G.Kind = kind;
    m.G.Digits = digits;
    TLsObj sheet;
    sheet.LsTyp = skPriceBreakdown;
    QString text;
    WriteLsMarumeGZ(sheet, m, text);
    return text;
}

inline QString Block(std::initializer_list<std::pair<const char *, const char *>> items)
{
    TXMLTag doc;
    TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blcalc")});
    for (const auto &[name, value] : items)
        doc.WriteString(block, U(value), U(name));
    return doc.GetTagText();
}

class SummaryWorkTest : public TreeWorkTest
{
protected:
    // 河川 > 工事 > 工種A > 種別A (tree numbers 1 to 4), tallied.
    void TopRows()
    {
        Row(work, 1, 0, 0, 0, "河川", 0, kTallied);
        Row(work, 2, 1, 1, 0, "工事", 0, kTallied);
        Row(work, 3, 2, 2, 0, "工種A", 0, kTallied);
        Row(work, 4, 3, 3, 0, "種別A", 0, kTallied);
    }
    template <class T> void Set(qint32 key, std::initializer_list<std::pair<int, QVariant>> values)
    {
        auto t = WorkTable<T>(work);
        t->SelectIndex(0);
        ASSERT_TRUE(t->FindKey({key}));
        t->ReadRecord();
        t->Edit();
        for (const auto &[field, value] : values)
            t->SetVariant(field, value);
        t->Post();
    }
    template <class T> Extended Get(qint32 key, int field)
    {
        auto t = WorkTable<T>(work);
        t->SelectIndex(0);
        if (!t->FindKey({key}))
            return -999;
        t->ReadRecord();
        return t->GetFloat(field);
    }
    template <class T> QString GetText(qint32 key, int field)
    {
        auto t = WorkTable<T>(work);
        t->SelectIndex(0);
        if (!t->FindKey({key}))
            return QStringLiteral("(none)");
        t->ReadRecord();
        return t->GetString(field);
    }
    // A unit-quantity row of Sheet: level 6 material (picked up, counted) unless told.
    void Material(qint32 no, qint32 sheet, qint32 order, const QString &block, Extended num1,
                  std::initializer_list<std::pair<int, QVariant>> more = {})
    {
        auto t = WorkTable<TTblTLW>(work);
        t->Append();
        t->SetInteger(tlwTANSLISTNO, no);
        t->SetSmallint(tlwTANSLISTLEVEL, 6);
        t->SetInteger(tlwPARENTNO, 1);
        t->SetInteger(tlwTANSLISTORDER, order);
        t->SetInteger(tlwSUMLISTNO, sheet);
        t->SetInteger(tlwRENKEICODE, 0);
        t->SetInteger(tlwDELCOUNT, 0);
        t->SetSmallint(tlwSENTAKUSIGN, 1);
        t->SetString(tlwFLAG, QString().leftJustified(32, u'0'));
        t->SetString(tlwTOTALFLAG, QStringLiteral("0000"));
        t->SetFlag(rfCounted, 1);
        t->SetFlag(rfMaterialKind, 1);
        t->SetString(tlwTANSLISTSANSIKI, block);
        t->SetFloat(tlwTANSLISTNUM1, num1);
        t->SetFloat(tlwTANSPLANNUM, -1);
        for (const auto &[field, value] : more)
            t->SetVariant(field, value);
        t->Post();
    }
};

} // namespace zqtest
