#pragma once
// What the three cost print dialogs share without their window: the kinds with their check
// state and their sheet, display and title names, the collection of the items of every kind
// into typed lists (once while the dialog is open), and the print and Excel runs that write every
// checked kind with items into the job's books. A dialog supplies its kinds, its collection and
// the writer of each kind.
#include "costcalc/printouts/CostFormSheet.h"

#include <QString>
#include <functional>
#include <vector>

namespace zq {
class TDbZQ;
class TVstNode;
class TVstTree;
class TXlsBook;
class TXlsPrnBook;
class TZQXlsCtrl;
struct TAXType;
struct TLsObj;
struct TTrObj;
} // namespace zq

namespace zq::costsheet {
class TSethubiSheet;
}

namespace zq::printouts {

struct TCostPrintKind
{
    QString DefaultName;
    QString SheetName;   // unique among the kinds: the worksheet's name
    QString DisplayName; // compared for the uniqueness
    QString Title;       // at the top of every page of the kind
    bool Checked = true;
    int Tag = 0; // 1: the last collection found items of the kind
};

// A kind's own name of the options: whether it is used and its text.
struct TOwnName
{
    bool Flag = false;
    QString Text;
};

// The characters a file or document name cannot hold, turned full width.
inline constexpr char16_t kNameUnsafeChars[] = u"\\/:.;*?\"<>|";
QString SafeDocumentName(const QString &name);

// The design's name (KOJINAME) and change count from the work's attributes.
struct TCostProject
{
    QString KojiName;
    qint16 KojiUpCount = 0;
};
TCostProject ReadCostProject(TDbZQ &db);

// Whether the tree holds a picked-up 代価表 at level 4 or deeper.
bool HasPriceSheetNode(const TVstTree &tree);

class TCostPrintFrame
{
public:
    TCostPrintFrame(TDbZQ &db, const QStringList &defaultNames);
    virtual ~TCostPrintFrame();
    TCostPrintFrame(const TCostPrintFrame &) = delete;
    TCostPrintFrame &operator=(const TCostPrintFrame &) = delete;

    TDbZQ &Db;
    TVstTree *Tree = nullptr;
    // The cost build-up sheet the dialog was opened from; none: a hidden one is made.
    costsheet::TSethubiSheet *Sheet = nullptr;
    std::vector<TCostPrintKind> Kinds;
    bool Abort = false;
    // The choices of the dialog and the project, handed to the writers.
    TCostFormJob Job;
    // LblListName of the dialog.
    std::function<void(const QString &)> ShowName;
    // Lets events run (the abort button) between nodes, kinds and rows.
    std::function<void()> Pump;

    // Names of every kind from its own name (SetFormName of each kind in order).
    void SetFormNames(const std::vector<TOwnName> &own);
    bool AnyChecked() const;
    // Output is possible (the dialog's availability test).
    virtual bool Available() const;

    // The envelope of every collection: lists of an earlier command are reused; an abort frees
    // them. Answers the number of checked kinds with items, each getting Tag 1.
    int CollectItems(IXlsProgress &progress);

    // Writes every checked kind with items into the print book and hands it to Render; false
    // when aborted.
    bool PrintKinds(TZQXlsCtrl &ctrl, const QString &documentName,
                    const std::function<void(TXlsPrnBook &)> &render);
    // Writes every checked kind with items as a sheet of one book file (Version: the Excel
    // version of the chosen type); false when aborted.
    bool ExcelKinds(TZQXlsCtrl &ctrl, const QString &fileName, int version);

    virtual bool ListsExist() const = 0;
    virtual int ItemCount(int kind) const = 0;

protected:
    virtual void CreateLists() = 0;
    virtual void FreeLists() = 0;
    virtual void CollectNode(TVstNode *node) = 0;
    // After the walk, unless aborted.
    virtual void PostProcess() {}
    virtual void WriteKind(int kind, TXlsBook &book, const TAXType &entry) = 0;
    void Show(const QString &text) const;
    void PumpEvents() const;
    // The node's first sheet of an editor type (258 summary, 897 代価表) when the node is
    // picked up; none otherwise.
    static TLsObj *PickedSheet(const TTrObj &node, int editorType);
    // Runs Fill on the dialog's cost build-up sheet, else on a hidden one opened in Mode (its
    // edits mark the design modified).
    void WithCostSheet(int mode, const std::function<void(costsheet::TSethubiSheet &)> &fill);

private:
    bool Writes(int kind) const;
    void Entry(TZQXlsCtrl &ctrl, int kind, const QString &bookName) const;
    // The job's progress during a collection and the output; none outside them.
    IXlsProgress *m_progress = nullptr;
};

} // namespace zq::printouts
