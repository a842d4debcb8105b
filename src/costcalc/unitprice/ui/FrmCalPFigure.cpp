// The sketch panel of the unit-price sheet: the header item's figure under the book, the
// splitter above it and the height it keeps per screen size.
#include "costcalc/unitprice/CalPFigurePanel.h"
#include "costcalc/unitprice/ui/FrmCalP.h"

#include "calcsheets/ui/RichEditZQ.h"
#include "foundation/Registry.h"
#include "foundation/ScreenArea.h"
#include "foundation/SettingsStorage.h"
#include "sheetgrid/ui/DesignSpred.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QShowEvent>
#include <QSplitter>

namespace zq::unitprice {

using namespace calcsheets;
using namespace Qt::StringLiterals;

namespace {

// A horizontal bar that changes the height of the panel below it as it is dragged.
class TFigSplitterBar : public QWidget
{
public:
    TFigSplitterBar(TFrmCalP &form, QWidget *parent)
        : QWidget(parent)
        , m_form(form)
    {
        // The bar's height is fixed, so a change of the panel's height is taken from or given to
        // the book and not the bar.
        setCursor(Qt::SplitVCursor);
        setFixedHeight(4);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // Global coordinates are needed because the bar itself moves as the panel's height
        // changes; a position relative to the bar would shift under a resting mouse.
        m_startY = event->globalPosition().toPoint().y();
        m_startHeight = m_form.FigurePanelHeight();
        m_dragging = true;
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // A press with another button leaves m_dragging false, so the moves that follow it change
        // nothing.
        if (!m_dragging)
            return;
        // Dragging up makes the panel below taller.
        const int height = m_startHeight - (event->globalPosition().toPoint().y() - m_startY);
        // Each move is reckoned from the press, not from the previous move: pressed at y 500 with
        // height 160, a mouse at y 470 asks for 190. A refused height is skipped, and the panel
        // follows again once the mouse is back in the accepted range.
        if (m_form.FigSplitterCanResize(height))
            m_form.SetFigurePanelHeight(height);
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_dragging = false; }

private:
    TFrmCalP &m_form;
    bool m_dragging = false;
    int m_startY = 0;
    int m_startHeight = 0;
};

// Clicks on the label go where the inherited error label sends them.
class TLabelClick : public QObject
{
public:
    // The parent owns the filter; passing the watched label as parent makes both end together.
    TLabelClick(TFrmCalP &form, QObject *parent)
        : QObject(parent)
        , m_form(form)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The release is not consumed: the label still gets it through the base class.
        if (event->type() == QEvent::MouseButtonRelease)
            m_form.MIErrFocusClick();
        return QObject::eventFilter(watched, event);
    }

private:
    TFrmCalP &m_form;
};

int TextHeight(const QWidget &widget)
{
    return QFontMetrics(widget.font()).height();
}

// The widget whose layout takes the sketch panel below the book; its height is also the room in
// which the panel's height is judged.
QWidget *GridFrame(TDesignSpred &book)
{
    return book.Splitter()->parentWidget();
}

} // namespace

// Builds the bar and the panel, both hidden. When the frame has no box layout nothing is built and
// the pointers stay null, which is why the other methods test PnlFigrCtnr first; FigSplitter is
// set together with it, so that one test covers both.
void TFrmCalP::CreateSketchPanel()
{
    QWidget *frame = GridFrame(*DesignBook);
    auto *box = qobject_cast<QBoxLayout *>(frame->layout());
    if (!box)
        return;
    FigSplitter = new TFigSplitterBar(*this, frame);
    FigSplitter->setObjectName(u"FigSplitter"_s);
    PnlFigrCtnr = new QWidget(frame);
    PnlFigrCtnr->setObjectName(u"PnlFigrCtnr"_s);
    auto *outer = new QVBoxLayout(PnlFigrCtnr);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    PnlFigrLbl = new QWidget(PnlFigrCtnr);
    PnlFigrLbl->setObjectName(u"PnlFigrLbl"_s);
    auto *label = new QHBoxLayout(PnlFigrLbl);
    label->setContentsMargins(0, 0, 0, 0);
    LblFigrLbl = new QLabel(u"略　　図"_s, PnlFigrLbl);
    LblFigrLbl->setObjectName(u"LblFigrLbl"_s);
    LblFigrLbl->setAlignment(Qt::AlignCenter);
    LblFigrLbl->installEventFilter(new TLabelClick(*this, LblFigrLbl));
    label->addWidget(LblFigrLbl);
    auto *bevel = new QFrame(PnlFigrCtnr);
    bevel->setFrameShape(QFrame::StyledPanel);
    bevel->setFrameShadow(QFrame::Sunken);
    PnlFigrBvl = bevel;
    PnlFigrBvl->setObjectName(u"PnlFigrBvl"_s);
    auto *bevelBox = new QVBoxLayout(PnlFigrBvl);
    bevelBox->setContentsMargins(1, 1, 1, 1);
    PnlFigrInner = new QWidget(PnlFigrBvl);
    PnlFigrInner->setObjectName(u"PnlFigrInner"_s);
    auto *inner = new QVBoxLayout(PnlFigrInner);
    inner->setContentsMargins(2, 2, 2, 2);
    PnlFigr = new QWidget(PnlFigrInner);
    PnlFigr->setObjectName(u"PnlFigr"_s);
    auto *figure = new QVBoxLayout(PnlFigr);
    figure->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(PnlFigr);
    bevelBox->addWidget(PnlFigrInner);
    outer->addWidget(PnlFigrLbl);
    // The stretch gives the bevel the height left over by the label, so resizing the panel resizes
    // the figure area.
    outer->addWidget(PnlFigrBvl, 1);
    box->addWidget(FigSplitter);
    box->addWidget(PnlFigrCtnr);
    // The starting height is eight text lines, 160 pixels for a font 20 high; it stays when no
    // acceptable stored height is found.
    SetFigurePanelHeight(8 * TextHeight(*this));
    FigSplitter->hide();
    PnlFigrCtnr->hide();
}

void TFrmCalP::ShowSketch()
{
    // The root test also protects the dereference of Model.Root further down.
    const bool shown =
        Model.Root && TFormulaSheet::HasSketch(FLsData.LsTyp) && !BatchRun() && PnlFigrCtnr;
    if (PnlFigrCtnr) {
        FigSplitter->setVisible(shown);
        PnlFigrCtnr->setVisible(shown);
    }
    if (!shown)
        return;
    TObjItem *sketch = TFormulaSheet::SketchOf(*Model.Root);
    TRichEditZQ *editor = CreateHeaderEditor(Model.Root, PnlFigr, false);
    if (!sketch || !editor)
        return;
    // The undo list is cleared after the insertion, so that the user's undo can't take the figure
    // out again.
    editor->BeginUpdate();
    editor->InsertObject(*sketch);
    editor->ProtectObjects();
    editor->EndUpdate();
    editor->ResetUndo();
    SetupSketchFrame(editor, sketch);
}

int TFrmCalP::FigurePanelHeight() const
{
    return PnlFigrCtnr ? PnlFigrCtnr->height() : 0;
}

// Negative heights become 0. The height is fixed, so the frame's layout can't change it by itself.
void TFrmCalP::SetFigurePanelHeight(int height)
{
    if (PnlFigrCtnr)
        PnlFigrCtnr->setFixedHeight(std::max(0, height));
}

bool TFrmCalP::FigSplitterCanResize(int height) const
{
    return FigureHeightAccepted(height, TextHeight(*this), GridFrame(*DesignBook)->height());
}

QString TFrmCalP::FigurePanelValueName() const
{
    // The value that also keeps the widths of the form's panes (fields 0 and 1).
    const QSize size = Screens().ScreenSize();
    return u"%1x%2%3.Param"_s.arg(size.width()).arg(size.height()).arg(PlacementName());
}

void TFrmCalP::LoadFigurePanelHeight()
{
    TRegistryEx reg(RegRoot::CurrentUser);
    if (!PnlFigrCtnr || !reg.OpenKeyReadOnly(GetRegistryKey() + u"\\Forms"_s))
        return;
    // The stored height passes the same test as a dragged one, because the frame may now have
    // another size; if refused, the current height stays.
    const int height = StoredFigureHeight(reg.ReadStringDef(FigurePanelValueName(), QString()));
    if (FigSplitterCanResize(height))
        SetFigurePanelHeight(height);
}

void TFrmCalP::SaveFigurePanelHeight()
{
    TRegistryEx reg(RegRoot::CurrentUser);
    if (!PnlFigrCtnr || !reg.OpenKey(GetRegistryKey() + u"\\Forms"_s, true))
        return;
    const QString name = FigurePanelValueName();
    // The old text is read again and handed on, since the value also holds the pane widths.
    reg.WriteString(name,
                    WithFigureHeight(reg.ReadStringDef(name, QString()), FigurePanelHeight()));
    reg.CloseKey();
}

void TFrmCalP::showEvent(QShowEvent *event)
{
    TFrmCalN::showEvent(event);
    // Spontaneous shows come from the window system, such as after minimizing; loading then would
    // replace a height dragged since with the stored one.
    if (!event->spontaneous())
        LoadFigurePanelHeight();
}

void TFrmCalP::resizeEvent(QResizeEvent *event)
{
    // The base class handles the new size first; then the height is fitted to the frame, but only
    // while the panel is visible.
    TFrmCalN::resizeEvent(event);
    if (PnlFigrCtnr && PnlFigrCtnr->isVisible())
        SetFigurePanelHeight(FigureHeightOnResize(FigurePanelHeight(), TextHeight(*this),
                                                  GridFrame(*DesignBook)->height()));
}

void TFrmCalP::closeEvent(QCloseEvent *event)
{
    // Stored before the base class handles the close, while the panel still has its height.
    SaveFigurePanelHeight();
    TFrmCalN::closeEvent(event);
}

} // namespace zq::unitprice
