#pragma once
// The small work of the tree-editing tests with what the calculation-condition tests add: the
// texts of tree rows and price lines, the revision count, and the "%blst_data" blocks read back.
#include "../mainwindow/TreeWorkFixture.h"
#include "controls/VstNodes.h"
#include "foundation/XMLTag.h"

namespace zqtest {

inline const QString kConditionsBlock = QStringLiteral("%blst_data");

// A stored document whose block holds the keys in order (a key may repeat).
inline QString ConditionsBlock(std::initializer_list<std::pair<const char *, const char *>> keys)
{
    TXMLTag doc;
    TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {kConditionsBlock});
    for (const auto &[key, value] : keys)
        doc.AddString(block, QString::fromUtf8(value), QString::fromLatin1(key));
    return doc.GetTagText();
}

// A key of the block of a stored document; empty when absent.
inline QString ConditionOf(const QString &tagText, const char *key)
{
    TXMLTag doc;
    doc.SetTagText(tagText);
    TXMLNode *block = doc.FindNode(doc.FindRoot(), {kConditionsBlock});
    return block ? doc.ReadString(block, QString::fromLatin1(key)) : QString();
}

inline QStringList ScheduleOf(const TXMLTag &doc)
{
    QStringList out;
    TXMLNode *block = doc.FindNode(doc.FindRoot(), {kConditionsBlock});
    for (TXMLNode *n = block ? doc.GetNode(block, {QStringLiteral("%st_roumusch")}) : nullptr; n;
         n = doc.NextNode(n))
        out << doc.ReadString(n, QString());
    return out;
}

inline QStringList ScheduleOf(const QString &tagText)
{
    TXMLTag doc;
    doc.SetTagText(tagText);
    return ScheduleOf(doc);
}

class ConditionsWorkTest : public TreeWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetTreeText(qint32 no, const QString &text)
    {
        auto t = WorkTable<TTblTRW>(work);
        ASSERT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        t->Edit();
        t->SetString(trwTREESANSIKI, text);
        t->Post();
    }
    // A price line of Sheet; level 0 lines are roots.
    void Line(qint32 no, qint16 level, qint32 parent, qint32 order, qint32 sheet, const char *code,
              qint32 del = 0)
    {
        auto t = WorkTable<TTblTLW>(work);
        t->Append();
        t->SetInteger(tlwTANSLISTNO, no);
        t->SetSmallint(tlwTANSLISTLEVEL, level);
        t->SetInteger(tlwPARENTNO, parent);
        t->SetInteger(tlwTANSLISTORDER, order);
        t->SetInteger(tlwSUMLISTNO, sheet);
        t->SetInteger(tlwRENKEICODE, 0);
        t->SetInteger(tlwDELCOUNT, del);
        t->SetString(tlwZAIRCODE, QString::fromLatin1(code));
        t->Post();
    }
    void SetRevision(int count) { SetRevisionCount(work, count); }
    QString TreeText(qint32 no)
    {
        auto t = WorkTable<TTblTRW>(work);
        EXPECT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        return t->GetString(trwTREESANSIKI);
    }
    QString LineText(qint32 no)
    {
        auto t = WorkTable<TTblTLW>(work);
        EXPECT_TRUE(t->FindKey({no}));
        t->ReadRecord();
        return t->GetString(tlwTANSLISTSANSIKI);
    }
    QString DesignRate2()
    {
        auto t = WorkTable<TTblATW>(work);
        t->First();
        t->ReadRecord();
        const TXMLTag *doc = t->GetXML(atwKojiSansiki);
        TXMLNode *block = doc->FindNode(doc->FindRoot(), {kConditionsBlock});
        return block ? doc->ReadString(block, QStringLiteral("%st_roumuhosei2")) : QString();
    }

    TVstNodes nodes;
    TVstDisp disp{nodes, db};
};

} // namespace zqtest
