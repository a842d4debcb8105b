/*
 * Turns an estimate file into a new work of the design database. ConvertEstimateToWork reads the
 * file into an XML document and derives the project attributes; CreateWorkFromEstimate makes the
 * work and fills its tables inside one transaction. TEstimateBuilder walks the nested 体系 elements
 * depth first: levels up to 4 become tree rows with their sheets, deeper levels become rows of the
 * price breakdown sheet of the current level-4 node. Parents are found through maps that remember
 * the last node or row written per level, so elements must be handled in document order, parents
 * before children.
 */
#include "casedata/DesignFromEstimate.h"

#include "casedata/EstimateDoc.h"
#include "casedata/InputDataList.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MyDb.h"
#include "database/MyMem.h"
#include "database/RowBuffers.h"
#include "formula/Marume.h"
#include "formula/rules/ItemCodes.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "handover/xml/HandoverImport.h"

#include <map>
#include <memory>
#include <vector>

namespace zq {

namespace {

QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

constexpr int kQuantityClass = 0x30000;

// The last node written at one level: its number, how many were written under the current
// parent, its element and its record.
struct TPathEntry
{
    qint32 TreeNo = 0;
    // Used as the sibling order before it is raised, so the first child of a parent gets order 0.
    qint32 Count = 0;
    TXMLNode *Element = nullptr;
    // Points into the builder's m_nodes, which owns the record.
    TTrObj *Node = nullptr;
};

// A quantity element as a number; Absent when the element is missing.
Extended QuantityOf(const TXMLTag &doc, TXMLNode *e, const QString &name, Extended absent)
{
    // The fallback applies to a missing element, not to an empty one, whose text still goes
    // through the number conversion. Tree rows pass 1 as the fallback and item rows pass 0.
    const std::optional<QString> text = doc.GetNodeText(e, name);
    return text ? StrToFloatSafe(*text) : absent;
}

// Gives the default rounding of a sheet kind as the text stored in a row's rounding column;
// nothing from the estimate enters it.
QString SheetRounding(int kind)
{
    TMarume marume;
    InitMarume(kind, marume);
    TLsObj sheet;
    sheet.LsTyp = kind;
    QString text;
    WriteLsMarumeGZ(sheet, marume, text);
    return text;
}

// Writes one design from one document. It keeps references to the database, document, tool and
// tables, so they must outlive it, and its maps carry state from element to element, so an
// instance serves a single Build. The document is changed too: Build adds a top element to it.
class TEstimateBuilder
{
public:
    TEstimateBuilder(TDbZQ &db, TXMLTag &doc, TDbTblTool &tool, bool skipCommon, TTblTLW &tlw,
                     TTblCLW &clw, TTblTRW &trw)
        : m_db(db)
        , m_doc(doc)
        , m_tool(tool)
        , m_skipCommon(skipCommon)
        , m_tlw(tlw)
        , m_clw(clw)
        , m_trw(trw)
    {
    }

    void Build()
    {
        // The root has level -1 and no row in the tree table. It exists to carry the four sheets
        // of the whole design and to end the parent chain.
        TTrObj *root = NewNode(-1);
        for (int kind : {skCover, skContents, skOriginalSummary, skDesignSummary})
            Sheet(*root, kind);
        // Its TreeNo stays 0, so a level-0 node, which looks up its parent at level - 1, is
        // written with parent number 0.
        m_path[-1].Node = root;
        TXMLNode *docRoot = m_doc.FindRoot();
        TXMLNode *header = m_doc.GetNode(docRoot, {U("鏡ブロック")});
        if (!header)
            header = m_doc.ForceNode(m_doc.ForceRoot(), {U("鏡ブロック")});
        // The level-0 node is built from the header as an element of its own, named after 事業区分, so
        // that it can pass through the same code as the others.
        TXMLNode *top = m_doc.AddNode(header, {U("体系")});
        m_doc.WriteString(top, m_doc.ReadString(header, U("事業区分")), U("名称"));
        m_doc.WriteInteger(top, 0, U("レベル"));
        m_doc.WriteString(top, U("式"), U("単位"));
        // The level-0 node must be written first, because the level-1 nodes of the second walk
        // take their parent number from it.
        Walk(top);
        Walk(m_doc.GetNode(m_doc.FindRoot(), {U("体系ブロック"), U("体系")}));
    }

private:
    QString Text(TXMLNode *e, const char *name) const { return m_doc.ReadString(e, U(name)); }

    TTrObj *NewNode(int level)
    {
        m_nodes.push_back(NewTrObj(qint16(level)));
        return m_nodes.back().get();
    }

    TLsObj *Sheet(TTrObj &node, int kind, bool *listed = nullptr)
    {
        TLsObj *sheet = nullptr;
        const bool found = EnsureNodeSheet(m_db, m_tool, node, sheet, kind);
        if (listed)
            *listed = found;
        return sheet;
    }

    // Handles an element, then its children, then its next sibling. This order keeps the per-level
    // maps pointing at the ancestors of the element in hand.
    void Walk(TXMLNode *first)
    {
        for (TXMLNode *e = first; e; e = m_doc.NextNode(e)) {
            const int level = m_doc.ReadInteger(e, U("レベル"), 0);
            // Skipping here also leaves out everything below the element, since the recursion is
            // not reached.
            if (m_skipCommon && level <= 1 && Text(e, "名称").contains(U("共通仮設費")))
                continue;
            if (level <= 4)
                TreeNode(e, level);
            else
                Item(e, level);
            // Children come after their parent has been written, because they need its number.
            Walk(m_doc.GetNode(e, {U("体系")}));
        }
    }

    // Gives the node its number, parent and order, writes its row, then records it in m_path for
    // its children and adds the sheets its level needs.
    void TreeNode(TXMLNode *e, int level)
    {
        TPathEntry &entry = m_path[level];
        entry.Element = e;
        // Deeper levels belong to the previous node and are reset. When a second level-1 node
        // starts, the level-2 count returns to 0, and items cannot attach to a level-4 node of the
        // earlier branch.
        for (auto it = m_path.upper_bound(level); it != m_path.end(); ++it)
            it->second = TPathEntry();
        // When the level above was not written, this creates an empty entry and the parent number
        // is 0. Adding to a std::map leaves the reference to entry valid.
        const TPathEntry &parent = m_path[level - 1];
        TTrObj &node = *NewNode(level);
        m_trw.SelectIndex(0);
        // The number is drawn before the row is appended, and the sheets and calculation rows
        // refer to it afterwards.
        node.TrNo = m_trw.NewIntegerKey(trwTREENO);
        node.TrPNo = parent.TreeNo;
        node.TrOrder = entry.Count;
        node.TrGrp = level == 3 ? kQuantityClass : 0;
        QString code;
        NewMsyoCode(m_db, m_tool.GetWorkNo(), code, level, true);
        node.TrCode = code;
        node.TrNam = Text(e, "名称");
        node.TrKika = Text(e, "規格");
        node.TrTani = Text(e, "単位");
        node.TrISlt = 1;
        WriteTreeRow(e, node, level);
        entry.TreeNo = node.TrNo;
        entry.Node = &node;
        ++entry.Count;

        if (level <= 3) {
            Sheet(node, skSubCover);
            Sheet(node, skCommonCalc);
        }
        if (level == 2)
            Sheet(node, skWorkTypeSummary);
        if (level == 3) {
            Sheet(node, skQuantityTally);
            Sheet(node, skGeneralCalc);
        }
        // A level-4 node is also entered in the calculation sheet of its level-3 parent; without
        // such a parent there is no sheet to enter it in.
        if (level == 4 && parent.Node && parent.Node->TrLvl == 3)
            CalcRow(e, *parent.Node, node);
    }

    // Appends and posts the complete tree row. The node must already hold its number, parent,
    // order and code.
    void WriteTreeRow(TXMLNode *e, TTrObj &node, int level)
    {
        TTblTRW &t = m_trw;
        t.Append();
        t.SetInteger(trwTREENO, node.TrNo);
        t.SetSmallint(trwTREELEVEL, qint16(level));
        t.SetInteger(trwPARENTNO, node.TrPNo);
        t.SetInteger(trwTREEORDER, node.TrOrder);
        t.SetInteger(trwRENKEICODE, 0);
        t.SetInteger(trwDELCOUNT, 0);
        t.SetSmallint(trwSENTAKUSIGN, 1);
        t.SetSmallint(trwHONFUTAIKUBN, level == 0 ? 11 : 0);
        t.SetString(trwMSYOCODE, GetCodeHead(level, node.TrCode));
        t.SetString(trwMSYOCODESEQ, GetCodeTail(level, node.TrCode));
        t.SetString(trwMSYONAME, node.TrNam);
        t.SetString(trwMSYOKIKA, node.TrKika);
        t.SetString(trwMSYOTANI, node.TrTani);
        // Conversion and rounding defaults are stored for level 4; on other levels the two columns
        // are not set.
        if (level == 4) {
            QString conversion, rounding;
            WriteTrCnvMarume(TTrCnvMarume(), conversion);
            TMarume marume;
            InitMarume(0, marume);
            WriteTrMarume(&node, marume, rounding);
            t.SetString(trwCONVERTTBL, conversion);
            t.SetString(trwTREEMARUME, rounding);
        }
        // A missing quantity counts as 1. The calculated and planned columns receive the same
        // value: a 今回数量 of 12.5 goes into both.
        const Extended prev = QuantityOf(m_doc, e, U("前回数量"), 1);
        const Extended cur = QuantityOf(m_doc, e, U("今回数量"), 1);
        t.SetFloat(trwZENKCALCNUM, prev);
        t.SetFloat(trwZENKPLANNUM, prev);
        t.SetFloat(trwKONKCALCNUM, cur);
        t.SetFloat(trwKONKPLANNUM, cur);
        t.SetString(trwLISTKUBN, SheetGroupCode(node.TrGrp));
        // The flag text is filled with zeros before the single flags are set; filling it later
        // would wipe them.
        t.SetString(trwFLAG, QString(32, u'0'));
        t.SetFlag(trfIncomplete, 1);
        t.SetFlag(trfChecked, 1);
        t.SetFlagBoolean(trfExpanded, true);
        t.SetFlagBoolean(trfQuantityInput, true);
        // The standard and special flags exclude each other, and the node's code decides which one
        // is set.
        const bool special = IsOPorYCode(node.TrCode);
        t.SetFlag(trfStandard, special ? 0 : 1);
        t.SetFlag(trfSpecial, special ? 1 : 0);
        t.SetFlagBoolean(trfPrintMark, true);
        t.SetFlag(trfLinkMark, 1);
        // Each Q条件 element becomes one %bll4mod_data block. Blank values are left out of the
        // block, though the block itself stays even when all four are blank.
        if (level == 4) {
            TXMLTag blocks;
            TXMLNode *root = blocks.ForceRoot();
            for (TXMLNode *q = m_doc.GetNode(e, {U("Q条件")}); q; q = m_doc.NextNode(q)) {
                TXMLNode *b = blocks.AddNode(root, {QStringLiteral("%bll4mod_data")});
                const std::pair<const char *, const char *> items[] = {{"設問", "%question_no"},
                                                                       {"設問名", "%question_name"},
                                                                       {"回答", "%answer_no"},
                                                                       {"回答名", "%answer_name"}};
                for (const auto &[from, to] : items)
                    if (const QString v = Text(q, from); !v.trimmed().isEmpty())
                        blocks.WriteString(b, v, QString::fromLatin1(to));
            }
            t.SetString(trwTREESANSIKI, blocks.GetTagText());
        }
        t.Post();
    }

    // AppendItemCalcRow leaves the new row open, so the rounding text can still be set before
    // Post.
    void CalcRow(TXMLNode *e, TTrObj &parent, const TTrObj &node)
    {
        TLsObj *sheet = Sheet(parent, skGeneralCalc);
        TTblCLW &c = m_clw;
        c.SelectIndex(0);
        AppendItemCalcRow(c, *sheet, node, Text(e, "今回数量"), node.TrTani);
        c.SetString(clwCALCLISTMARUME, SheetRounding(skGeneralCalc));
        c.Post();
    }

    // The element an item's 単位数量 is read from: the 細別 for levels 5 and 6, else the last
    // item one level up.
    TXMLNode *PerElement(int level) const
    {
        // A level-7 item reads from the last level-6 item, while levels 5 and 6 go straight to the
        // level-4 element. That entry exists, because Item returns early when no level-4 node has
        // been written.
        const auto above = m_lastElement.find(level - 1);
        if (level <= 6 || above == m_lastElement.end())
            return m_path.at(4).Element;
        return above->second;
    }

    // Writes one row of the breakdown sheet under the current level-4 node. The sheet and its root
    // row come into being with the first item of the node, so a node without items gets neither
    // from here.
    void Item(TXMLNode *e, int level)
    {
        // Uses find instead of indexing, so that the test adds no empty entry. An item met without
        // a level-4 node is dropped, though Walk still goes on to its children.
        const auto it = m_path.find(4);
        if (it == m_path.end() || !it->second.Node)
            return;
        TTrObj &node = *it->second.Node;
        bool listed = false;
        TLsObj *sheet = Sheet(node, skPriceBreakdown, &listed);
        TTblTLW &t = m_tlw;
        t.SelectIndex(0);
        // A new sheet needs its root row first: level 0, parent 0, order 0, carrying the unit of
        // the node and the unit quantity.
        if (!listed) {
            StartRow(*sheet, 0, 0, 0);
            TXMLTag blocks;
            TXMLNode *calc = blocks.ForceNode(blocks.ForceRoot(), {QStringLiteral("%blcalc")});
            blocks.WriteString(calc, node.TrTani, QStringLiteral("%unt"));
            blocks.WriteString(calc, Text(PerElement(level), "単位数量"), QStringLiteral("%per"));
            t.SetString(tlwTANSLISTSANSIKI, blocks.GetTagText());
            t.Post();
            // Row numbers remembered from the previous sheet must not serve as parents in this
            // one. They are cleared after PerElement has read m_lastElement.
            m_lastOfLevel.clear();
            m_lastElement.clear();
            m_orders.clear();
        }
        // Orders count the items of one sibling run: a new parent starts again at 1.
        TXMLNode *parentElement = e->ParentNode();
        // A new map entry starts at 0 and is raised before use, so the first item under an element
        // gets 1 and the second 2.
        qint32 &order = m_orders[parentElement];
        ++order;
        // The parent is the last row written one level up. For levels 5, 6, 6, 7 the last row
        // hangs under the second level-6 row. Level 5 finds nothing at level 4, since tree nodes
        // are not entered in this map, and gets parent 0.
        const auto parentRow = m_lastOfLevel.find(level - 1);
        const qint32 no = StartRow(*sheet, level,
                                   parentRow == m_lastOfLevel.end() ? 0 : parentRow->second, order);
        m_lastOfLevel[level] = no;
        m_lastElement[level] = e;
        const QString code = Text(e, "コード");
        const QString zair = GetCodeHead(5, code);
        const QString name = Text(e, "名称");
        // The work conditions take precedence as the specification text; 規格 is used when they are
        // empty.
        QString kikaku = Text(e, "施工条件");
        if (kikaku.isEmpty())
            kikaku = Text(e, "規格");
        // Unlike in a tree row, a missing quantity counts as 0 here. The number goes into both
        // quantity columns, while the answer column keeps the text as it stands in the document.
        const Extended cur = QuantityOf(m_doc, e, U("今回数量"), 0);
        t.SetString(tlwTANICODE, code);
        t.SetString(tlwZAIRCODE, zair);
        t.SetString(tlwTANSLISTNAME, name);
        t.SetString(tlwTANSLISTKIKA, kikaku);
        t.SetFloat(tlwTANSLISTNUM1, cur);
        t.SetFloat(tlwTANSPLANNUM, cur);
        t.SetString(tlwTANSLISTANSWER, Text(e, "今回数量"));
        t.SetFlagBoolean(22, true);
        t.SetFlagBoolean(rfCounted, true);
        t.SetFlag(rfMaterialKind, GetCodeKind(code));
        QString conversion;
        WriteLsCnvMarume(TLsCnvMarume(), conversion);
        t.SetString(tlwCONVERTTBL, conversion);
        t.SetString(tlwTANSLISTMARUME, SheetRounding(skPriceBreakdown));
        // The row's text column holds two blocks: %blcalc with code, unit and name, and %blst_data
        // with the work conditions.
        TXMLTag blocks;
        TXMLNode *root = blocks.ForceRoot();
        TXMLNode *calc = blocks.ForceNode(root, {QStringLiteral("%blcalc")});
        blocks.WriteString(calc, zair, QStringLiteral("%zcd"));
        blocks.WriteString(calc, Text(e, "単位"), QStringLiteral("%unt"));
        blocks.WriteString(calc, name, QStringLiteral("%alt"));
        TXMLNode *data = blocks.ForceNode(root, {QStringLiteral("%blst_data")});
        // The date is written when it is not blank, so a reader finds no empty tag.
        if (const QString ym = Text(e, "歩掛適用年月"); !ym.trimmed().isEmpty())
            blocks.WriteString(data, ym, QStringLiteral("%st_symd"));
        blocks.WriteString(data, QStringLiteral("ORG"), QStringLiteral("%st_jmd5"));
        while (TXMLNode *old = blocks.GetNode(data, {QStringLiteral("%blst_jyoken")}))
            blocks.DeleteNode(old);
        // One %blst_jyoken block per J条件, in document order. Empty answers are written as well,
        // unlike those of the Q条件 in a tree row.
        for (TXMLNode *j = m_doc.GetNode(e, {U("J条件")}); j; j = m_doc.NextNode(j)) {
            TXMLNode *b = blocks.AddNode(data, {QStringLiteral("%blst_jyoken")});
            blocks.WriteString(b, Text(j, "設問"), QStringLiteral("%st_j"));
            blocks.WriteString(b, Text(j, "設問名"), QStringLiteral("%st_jname"));
            blocks.WriteString(b, Text(j, "回答"), QStringLiteral("%st_a"));
            blocks.WriteString(b, Text(j, "回答名"), QStringLiteral("%st_aname"));
        }
        t.SetString(tlwTANSLISTSANSIKI, blocks.GetTagText());
        t.Post();
    }

    // Appends a row of the sheet with its keys; the caller fills and posts it.
    qint32 StartRow(const TLsObj &sheet, int level, qint32 parentNo, qint32 order)
    {
        // The table stays in append mode on return, so the caller must call Post before another
        // row is started. The returned number is what child rows store as their parent.
        TTblTLW &t = m_tlw;
        const qint32 no = t.NewIntegerKey(tlwTANSLISTNO);
        t.Append();
        t.SetInteger(tlwTANSLISTNO, no);
        t.SetSmallint(tlwTANSLISTLEVEL, qint16(level));
        t.SetInteger(tlwPARENTNO, parentNo);
        t.SetInteger(tlwTANSLISTORDER, order);
        t.SetInteger(tlwSUMLISTNO, sheet.LsNo);
        t.SetInteger(tlwRENKEICODE, 0);
        t.SetInteger(tlwDELCOUNT, 0);
        t.SetSmallint(tlwSENTAKUSIGN, 1);
        t.SetString(tlwTANSLISTKUBN, SheetKindCode(sheet.LsTyp));
        t.SetString(tlwFLAG, QString(32, u'0'));
        t.SetFlag(rfIncomplete, 1);
        return no;
    }

    TDbZQ &m_db;
    TXMLTag &m_doc;
    TDbTblTool &m_tool;
    bool m_skipCommon;
    TTblTLW &m_tlw;
    TTblCLW &m_clw;
    TTblTRW &m_trw;
    // Owns the node records. They are held by pointer, so the addresses kept in m_path stay valid
    // while the vector grows.
    std::vector<std::unique_ptr<TTrObj>> m_nodes;
    // Keyed by level, with -1 for the root.
    std::map<int, TPathEntry> m_path;
    // The number of the last row written per item level, within the current sheet.
    std::map<int, qint32> m_lastOfLevel;
    std::map<int, TXMLNode *> m_lastElement;
    // The last order given under each parent element, within the current sheet.
    std::map<TXMLNode *, qint32> m_orders;
};

} // namespace

// Writes the attribute row, copied by field name, and then the whole design. It neither starts nor
// commits a transaction; CreateWorkFromEstimate runs it inside its own.
void BuildDesignFromEstimate(TDbZQ &db, TXMLTag &doc, TDbTblTool &tool, bool skipCommonTemporary,
                             TTblTLW &tlw, TTblCLW &clw, TTblTRW &trw, TTblATW &atw,
                             TMemATW &attributes)
{
    atw.Append();
    CopyByName(attributes, atw, true);
    atw.Post();
    TEstimateBuilder(db, doc, tool, skipCommonTemporary, tlw, clw, trw).Build();
}

// Returns false when the work could not be created. Errors while filling it are thrown on, and
// Keep is then never reached.
bool CreateWorkFromEstimate(TDbZQ &db, TXMLTag &doc, TMemATW &attributes, bool skipCommonTemporary)
{
    TNewWork work(db, 1, attributes.GetString(attributes.IndexOfField(U("KOJICODE"))));
    if (!work.Created())
        return false;
    {
        // The inner block ends the tool's life before the work is kept.
        TDbTblTool tool(&db);
        tool.SetWorkNo(work.WorkNo());
        TTblATW *atw = tool.GetWorkTable<TTblATW>(true);
        TTblTRW *trw = tool.GetWorkTable<TTblTRW>(true);
        TTblCLW *clw = tool.GetWorkTable<TTblCLW>(true);
        TTblTLW *tlw = tool.GetWorkTable<TTblTLW>(true);
        // Shared by the normal and the failing path, so the four tables go back to the tool
        // exactly once on either.
        const auto release = [&] {
            for (TMyTbl *t : std::initializer_list<TMyTbl *>{tlw, clw, trw, atw})
                tool.ReleaseTable(t);
        };
        try {
            for (TMyTbl *t : std::initializer_list<TMyTbl *>{tlw, clw, trw, atw})
                t->SelectIndex(0);
            // Declared inside the try block, so after an exception the transaction object is
            // destroyed before the handler gives the tables back.
            TMyTransaction tx(db);
            BuildDesignFromEstimate(db, doc, tool, skipCommonTemporary, *tlw, *clw, *trw, *atw,
                                    attributes);
            tx.Commit();
        } catch (...) {
            release();
            throw;
        }
        release();
    }
    // Comes last on purpose: the work is kept once its rows are committed and its tables released.
    work.Keep();
    return true;
}

// Returns false for a file of unknown kind, before the database is touched, and otherwise what
// CreateWorkFromEstimate reports.
bool ConvertEstimateToWork(TDbZQ &db, const QString &fileName, const std::function<void()> &loaded)
{
    const int kind = GetEstimateFileKind(fileName);
    if (kind == 0)
        return false;
    TXMLTag doc;
    if (kind == 1)
        ReadEstimateCSV(fileName, doc);
    else
        ReadInputDataList(fileName, doc);
    // The callback is optional. It runs once the file has been read and before any row is written.
    if (loaded)
        loaded();
    TMemATW attributes;
    FillProjectAttributes(fileName, doc, attributes);
    // The file kind also decides the filter: for kind 1, read as CSV, elements up to level 1 whose
    // name contains 共通仮設費 are skipped, while for the other kind they are taken over.
    return CreateWorkFromEstimate(db, doc, attributes, kind == 1);
}

} // namespace zq
