#pragma once
// 設計書データ取り込み: the work sections of the work-section management summary, up to five, in
// their display order; sections are deleted (from the attribute record and the tree records
// at once) and moved here, the order stored when the dialog closes.
#include "foundation/ui/FormEx.h"
#include "summaries/KbSel.h"

#include <functional>

class QFileDialog;
class QPushButton;
class QTreeWidget;

namespace zq {

class TDbZQ;
class TVstDisp;

// The import of another design's data in section mode, for the section's number, over the
// design read into the import work: 1 when something was imported. The revisions install it.
using TSectionImport = std::function<int(TVstDisp &tree, int section, QWidget *owner)>;
TSectionImport &SectionImport();

class TFrmKBSel : public TFormEx
{
    Q_OBJECT
public:
    TFrmKBSel(TDbZQ &db, QWidget *owner = nullptr);

    // The summary's sections, which the dialog edits in place.
    void Setup(TVstDisp &tree, summaries::TColObjList &sections);
    // Chooses the design file in the reader's open dialog (tests answer it).
    std::function<QString(QFileDialog &dialog)> FileChooser;
    // A section was added, replaced, deleted or moved.
    bool Changed = false;
    // Every section's display order into the attribute record.
    void StoreOrder();

    QTreeWidget *LstView = nullptr;
    QPushButton *BtnAdd = nullptr, *BtnEdt = nullptr, *BtnDel = nullptr, *BtnUp = nullptr,
                *BtnDn = nullptr, *BtnClose = nullptr;

    void BtnAddClick();
    void BtnEdtClick();
    void BtnDelClick();
    void Move(int by);
    // The import of the design read for Section: 1 when it imported, and Section then takes
    // the design's names into the attribute record.
    int ImportSection(summaries::TColObjItem &section);

private:
    void RefreshList(int select);
    void UpdateButtons();
    void FitColumns();
    int Selected() const;
    // Reads a chosen design file into the import work; false when none was read.
    bool ReadSectionDesign();
    void DropImportWork();
    // The tree view's node documents follow the records' texts.
    void SyncTreeTexts(const std::vector<summaries::TSectionText> &texts, bool before);

    TDbZQ &m_db;
    TVstDisp *m_tree = nullptr;
    summaries::TColObjList *m_sections = nullptr;
};

} // namespace zq
