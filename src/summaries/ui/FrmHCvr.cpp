// The cover editor: loading with the default cover, the automatic print area, output by level
// and the contents renewal.
#include "summaries/ui/FrmHCvr.h"

#include "controls/ui/PropGrid.h"
#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"
#include "mainwindow/DesignFormEditor.h"
#include "output/ui/DesignPrintOut.h"
#include "sheetgrid/Sheet.h"
#include "sheetgrid/ui/DesignGrid.h"
#include "sheetgrid/ui/DesignSpred.h"
#include "summaries/Cover.h"

namespace zq {

namespace {

// Milliseconds of quiet after the last grid change before the print area is worked out again.
constexpr int kGridChangeDelay = 150;

// The cover's print-out: no head rows, the paper's print area, and only the levels asked for.
class TCoverPrintOut : public TDesignPrintOut
{
public:
    explicit TCoverPrintOut(TFrmHCvr &form)
        : TDesignPrintOut(&form)
        , m_form(form)
    {
    }

    // Sets the print area directly, because the delayed update may still be waiting when output
    // starts. A cover whose level is not chosen for printing writes nothing into the book.
    void OutputBook(TXlsBook &book, TAXType &entry) override
    {
        m_form.DesignBook->UpdateGrids(7);
        m_form.AutoPrintArea();
        if (CoverLevelPrinted(GlobalSettings, m_form.NodeLevel()))
            TDesignPrintOut::OutputBook(book, entry);
    }

protected:
    void MakeHeader(TPrnSheetInfo &, TPageState &) override {}

private:
    TFrmHCvr &m_form;
};

class TCoverEditor : public TDesignFormEditor<TFrmHCvr>
{
public:
    TCoverEditor(TDbZQ &db, const TSheetEditorContext &context)
        : TDesignFormEditor<TFrmHCvr>(std::make_unique<TFrmHCvr>(&db), context)
    {
    }
    // Reports true in every case; a failure can only leave here as an exception.
    bool RenewCoverNumber(const QString &number, bool clear) override
    {
        Form().RenewCover(number, clear);
        return true;
    }
};

// A missing document counts as having no attributes, so LoadData can pass null when no row was
// stored.
bool HasSheetAttributes(const TXMLTag *doc)
{
    return doc && doc->FindNode(doc->FindRoot(), {QStringLiteral("%sheetattr")});
}

} // namespace

TFrmHCvr::TFrmHCvr(TDbZQ *db, QWidget *owner)
    : TFrmFree(db, owner)
{
    setObjectName(QStringLiteral("FrmHCvr"));
    SetPrintOut(std::make_unique<TCoverPrintOut>(*this));
    m_gridChange.setSingleShot(true);
    m_gridChange.setInterval(kGridChangeDelay);
    connect(&m_gridChange, &QTimer::timeout, this, [this] { AutoPrintArea(); });
    // Starting a running timer begins its interval again, so a burst of changes, such as dragging
    // a column, leads to one update at its end.
    connect(WorkGrid(), &TDesignGrid::OnGridChange, this, [this] { m_gridChange.start(); });
    // The paper's size, orientation and zoom decide the area.
    auto pageChange = PageProperty->OnValueChange;
    // The handler already set by the base is kept and called first, so that the page values are in
    // place when the area is computed.
    PageProperty->OnValueChange = [this, pageChange](int index, const QString &before,
                                                     const QString &after) {
        if (pageChange)
            pageChange(index, before, after);
        AutoPrintArea();
    };
}

TFrmHCvr::~TFrmHCvr() = default;

// The print range gets 255, the same value CellItemRow gives the rows it drops, since the cover
// sets its range itself in AutoPrintArea.
uint8_t TFrmHCvr::PageItemRow(const TPropObj &item) const
{
    return item.Caption == u"印刷範囲" ? 255 : TFrmFree::PageItemRow(item);
}

uint8_t TFrmHCvr::CellItemRow(const TPropObj &item) const
{
    // The free form's two page-break rows come first.
    const uint8_t row = TFrmFree::CellItemRow(item);
    // The rest move up by two: 2 becomes 0 and 5 becomes 3. 255 is tested before the subtraction,
    // which would otherwise turn it into 253.
    return row == 255 || row < 2 ? 255 : uint8_t(row - 2);
}

void TFrmHCvr::ApplyForm(const TXMLTag &tree)
{
    // A form of attributes only brings the layout without the cover's contents.
    if (!tree.FindNode(tree.FindRoot(), {QStringLiteral("%celldata")}))
        for (int row = 1; row <= Work()->GetRowCount(); ++row)
            Work()->ClearRowContents(row);
    TFrmFree::ApplyForm(tree);
}

// Gives -1 when no tree row is loaded. Moves FMemTRW to its first row, so callers must not count
// on its earlier position.
int TFrmHCvr::NodeLevel() const
{
    if (FMemTRW->Count() == 0)
        return -1;
    FMemTRW->SetRow(0);
    return FMemTRW->GetSmallint(trwTREELEVEL);
}

// With FClear set, the free form's own loading is bypassed and no default cover is built here,
// because RenewCover builds it afterwards with the new number. Otherwise the default cover is
// built when no stored layout carries sheet attributes.
void TFrmHCvr::LoadData()
{
    if (!Work())
        return;
    if (FClear) {
        TFrmDesign::LoadData();
        LoadRows();
    } else {
        TFrmFree::LoadData();
        const TXMLTag *stored = nullptr;
        if (FMemSLW->Count() > 0) {
            FMemSLW->SetRow(0);
            stored = FMemSLW->GetXML(slwSUMLISTSANSIKI);
        }
        if (!HasSheetAttributes(stored))
            BuildDefaultCover();
    }
    DesignBook->UpdateGrids(7);
}

// The node's name and Kika stay empty when no tree row is loaded.
void TFrmHCvr::BuildDefaultCover(const QString &number)
{
    TCoverNode node;
    if (FMemTRW->Count() > 0) {
        FMemTRW->SetRow(0);
        node.Name = FMemTRW->GetString(trwMSYONAME);
        node.Kika = FMemTRW->GetString(trwMSYOKIKA);
    }
    // The zq:: is needed: inside the class the plain name finds this method and not the free
    // function.
    zq::BuildDefaultCover(*Work(), FLsData.LsTyp, GlobalSettings, ZQResource(), node, number);
}

void TFrmHCvr::AutoPrintArea()
{
    if (m_inPrintArea || !Work())
        return;
    // Keeps a change raised while the area is being set from entering this method again.
    m_inPrintArea = true;
    WorkGrid()->SetPrintArea(CoverPrintArea(*Work(), GlobalSettings));
    Repaint();
    m_inPrintArea = false;
}

// Rebuilds the default cover with the number and saves at once. Without clear it is laid over the
// sheet as it stands, so what the default does not write remains.
void TFrmHCvr::RenewCover(const QString &number, bool clear)
{
    if (!Work())
        return;
    if (clear) {
        // From a blank page: the stored layout is left unread.
        FClear = true;
        DesignBook->Clear();
        BuildSheet();
        LoadData();
        FClear = false;
    }
    BuildDefaultCover(number);
    SaveData();
}

// Types 1 and 2 share one editor, and each request makes a new one. The factory keeps a reference
// to db, which therefore has to outlive it.
void RegisterCoverEditors(TSheetEditorFactory &editors, TDbZQ &db)
{
    for (const int type : {1, 2})
        editors.Register(type, [&db](const TSheetEditorContext &context) {
            return std::unique_ptr<ISheetEditor>(std::make_unique<TCoverEditor>(db, context));
        });
}

} // namespace zq
