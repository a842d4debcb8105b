#pragma once
// What every XML hand-over import shares: the rows of the file walked in document order with
// one path entry per level, the open design's mirror (its nodes and unit-price rows as items
// keyed by the codes and orders along their paths), the node sheets, the unpicking of what the
// file no longer carries, and the frame that runs an import in one transaction. A variant gives
// its header, its codes, its matching and what it stores of each row.
#include "handover/TrList.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace zq {

class IProgressBar;
class TDbTblTool;
class TTblATW;
class TTblCLW;
class TTblTLW;
class TTblTRW;
class TDbZQ;
class TXMLNode;
class TXMLTag;
struct TLsObj;
struct TTrObj;

// The live sheets of a node, as the hand-over jobs find them in the work table.
// True when the work holds one of the base kind: Sheet takes its number and kind.
bool FindStoredSheet(TDbZQ &db, TDbTblTool &tool, const TTrObj &node, TLsObj &sheet, int kind);
// How many the work holds of the base kind.
int CountStoredSheets(TDbZQ &db, TDbTblTool &tool, const TTrObj &node, int kind);
// The node's sheet of the base kind in its list (true), or a new one added (false); the sheet
// is made in the work table when it has none there.
bool EnsureNodeSheet(TDbZQ &db, TDbTblTool &tool, TTrObj &node, TLsObj *&sheet, int kind);

// Appends (without posting) the general-calculation row of item Node to Sheet: a new number,
// the item's tree number as order, its name, Answer, the blank mark and the "%blcalc" block with
// the item's code and Unit.
void AppendItemCalcRow(TTblCLW &c, const TLsObj &sheet, const TTrObj &node, const QString &answer,
                       const QString &unit);

// Readers of a row element.
QString RowText(const TXMLNode *row, const char *name);
bool RowHas(const TXMLNode *row, const char *name);
int RowLevel(const TXMLNode *row);
bool RowPicked(const TXMLNode *row);
// A row that an export writes above the common temporary cost items.
bool IsCommonCostRow(const TXMLNode *row);
QString CsvLine(const QStringList &fields);
QString HandoverToday();
QString HandoverNow();
QString FolderWithSeparator(const QString &fileName);
// The answered conditions of the row ("JYOKEN_DATA") replace the blocks Data held.
void ReplaceConditions(TXMLTag &blocks, TXMLNode *data, const TXMLNode *row);
// "工種体系データの接続情報に誤りがあります。…(%1)"
QString NotConnectedText(qint32 uniqueNo);

class THandoverImport
{
public:
    THandoverImport(TDbZQ &db, TDbTblTool &tool, IProgressBar *progress, TXMLTag &doc,
                    const QString &fileName, bool openDesign);
    virtual ~THandoverImport();
    THandoverImport(const THandoverImport &) = delete;
    THandoverImport &operator=(const THandoverImport &) = delete;

    // The import in one transaction: into the open work, or into a new work of the user that is
    // taken back when the import fails. Then the repair question when the numbers need it;
    // true when the copy TempFileName was repaired. False without a question when the new
    // work's tables could not be made.
    bool Execute(const QString &tempFileName);

protected:
    struct TPathItem
    {
        TXMLNode *Row = nullptr;
        qint32 Id = 0;
        TTrObj *Obj = nullptr;
        qint32 Count = 0;
    };

    // The hand-over numbers given before the rows are read; false when one was met twice.
    virtual bool NumberUniqueRows() = 0;
    // The attribute record of a new design, or the open one's checked and updated.
    virtual void NewAttributes() = 0;
    virtual void EditAttributes() = 0;
    // The pass over the file before the rows are stored.
    virtual void FirstPass() { PickUpAncestors(); }
    // The codes the mirror keeps of a tree row and of a unit-price row.
    virtual QString MirrorNodeCode(int level, const QString &division, const QString &block,
                                   const QString &code, const QString &sequence) const = 0;
    virtual QString MirrorUnitCode(int level, const QString &zairCode,
                                   const QString &taniCode) const = 0;
    // Whether a level-1 common temporary cost node stands below a common item in the mirror.
    virtual bool MirrorsCommonCost() const { return true; }
    virtual TTrItem *Match(const TXMLNode *row, int level) = 0;
    virtual void NodeRow(TXMLNode *row, int level, TTrItem *match) = 0;
    virtual void UnitRow(TXMLNode *row, int level, TTrItem *match) = 0;
    // After the rows: whether the repair question is asked, from the numbering results before.
    virtual bool NeedsRepair(bool codesOk, bool numbersOk);

    TDbTblTool &Tool() { return m_tool; }
    // Reads the open design's attribute record and refuses a file of another revision or
    // division before anything is written.
    void CheckRevision(TTblATW &a);
    // The file's folder and name and the estimating system's names in the attribute record's
    // settings (More adds the variant's items), its empty names filled, the product code.
    void StoreHandoverSettings(TTblATW &a,
                               const std::function<void(TXMLTag &, TXMLNode *)> &more = {});
    bool Run();
    void Progress(int done);
    TTrObj *MakeObj(int level, qint32 no, qint32 parent, qint32 order, const TXMLNode *row);
    // The default sheets of a node of Level (the design itself below 0).
    void StandardSheets(TTrObj &node, int level);
    bool EnsureSheet(TTrObj &node, TLsObj *&sheet, int kind);
    // A picked row of levels 0 to 4 picks the rows of the levels above it on its path.
    void PickUpAncestors();
    // The first number in Column that the query finds; 0 when none.
    qint32 FindRow(const QString &column, const QString &sql, const QVariantList &values);
    // The tree row of the matched item, in edit; else a new row appended, whose number the item
    // takes. Edit says which; returns the row's number.
    qint32 OpenNodeRow(TTblTRW &t, TTrItem *match, bool &edit);
    // The keys, codes and names of a node row from the file's row.
    void SetNodeKeys(TTblTRW &t, const TXMLNode *row, int level, qint32 parentNo, qint32 order);
    // The same for a unit-price row of UnitLevel, with its settings in Blocks: a new row takes the
    // file's order, and the rows of this import above it have received new children.
    qint32 OpenUnitRow(TTblTLW &t, TTrItem *match, const TXMLNode *row, int unitLevel, bool &edit,
                       TXMLTag &blocks);
    void SetUnitKeys(TTblTLW &t, const TXMLNode *row, int unitLevel, const TLsObj &sheet);
    // The header row of the unit-price sheet (found when Find), else a new one; its sheet,
    // kind, link code and pick set, its settings in Blocks. True when it was found.
    bool OpenSheetHeader(TTblTLW &t, const TLsObj &sheet, bool find, TXMLTag &blocks);
    // The node's live calculation row on the sheet; 0 when none.
    qint32 FindCalcRow(TTblCLW &c, const TLsObj &sheet, const TTrObj &node);
    // The miscellaneous-cost, machine-class and machine-correction items of a unit-price row of
    // UnitLevel; the corrections shifted back exactly where the export shifted them.
    void MachineItems(TXMLTag &blocks, TXMLNode *data, const TXMLNode *row, int unitLevel) const;
    // The open design's rows as items keyed by their path.
    void BuildMirror();
    // The codes along the item's path (its own cut to its head with HeadOnly), and the orders.
    QString MirrorKey(const TTrItem *item, bool headOnly) const;
    QString MirrorOrders(const TTrItem *item) const;
    // The orders along the file's path down to Level.
    QString DocumentOrder(int level) const;
    // A new row's item under Parent, found as a parent by the rows after it, never matched.
    TTrItem *AddNewItem(int level, TTrItem *parent, const QString &key, qint32 unique);
    // Every item the file no longer carries is unpicked; the rows that received new children
    // lose their composition mark.
    void Unpick();

    TDbZQ &m_db;
    TDbTblTool &m_tool;
    IProgressBar *m_progressBar;
    TXMLTag &m_doc;
    TXMLNode *m_root;
    QString m_file;
    bool m_open;
    std::vector<TXMLNode *> m_rows;
    std::vector<TPathItem> m_path;
    std::vector<qint32> m_unitNo;
    std::vector<QString> m_unitCode;
    std::vector<std::unique_ptr<TTrObj>> m_objs;
    TTrList m_nodes, m_common, m_units;
    TTrLink m_byName, m_byUnique;
    std::vector<qint32> m_newUnitAncestors;
    // The TANSU_ZPER and TANSU_KPER of each level-4 node, by its tree object.
    QHash<const TTrObj *, std::pair<QString, QString>> m_pers;
    int m_progress = -1;
};

} // namespace zq
