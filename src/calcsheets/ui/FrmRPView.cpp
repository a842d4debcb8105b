/*
 * Rebuilds a reference text of a sheet's rows in the rich view handed in through BindView.
 * BuildView turns the rows into items with ReferenceLines, writes them into Mirror one after
 * another and scrolls to the item matching the editor's caret. BindView must come first: until
 * then BuildView does nothing, and SetScale only ticks the controls and stores the percentage.
 */
#include "calcsheets/ui/FrmRPView.h"

#include "calcsheets/ReferenceLines.h"
#include "calcsheets/ui/RichEditZQ.h"
#include "calcsheets/ui/RichViewZQ.h"
#include "calcsheets/ui/ViewScale.h"
#include "controls/ui/VCLPanel.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"

#include <QAbstractTextDocumentLayout>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextBlock>
#include <QToolBar>
#include <QVBoxLayout>

namespace zq::calcsheets {

TFrmRPView::TFrmRPView(QWidget *ownerForm)
    : TCompanionView(ownerForm)
{
    setObjectName(QStringLiteral("FrmRPView"));
    QBoxLayout *top = BuildFrame(QStringLiteral("参考表示"), {kMinWidth, kMinHeight},
                                 {200, 175, 150, 125, 100, 75, 50},
                                 {50, 75, 100, 125, 150, 175, 200}, QStringLiteral("RPVIEW"));
    PanelRuler = new TPanelRuler(this);
    PanelRuler->hide();
    top->addWidget(PanelRuler);
    PanelViewFrame = new QWidget(this);
    PanelViewFrame->setObjectName(QStringLiteral("PanelViewFrame"));
    auto *frame = new QVBoxLayout(PanelViewFrame);
    frame->setContentsMargins(0, 0, 0, 0);
    top->addWidget(PanelViewFrame, 1);
    FitScaleRow({640, 480});
}

TFrmRPView::~TFrmRPView() = default;

void TFrmRPView::BindView(TRichViewZQ *mirror)
{
    Mirror = mirror;
    // Mirror is set first so that SetScale reaches its zoom.
    SetScale(GlobalSettings.DefRPViewScale);
}

void TFrmRPView::SetScale(int percent)
{
    ScaleControls->Check(percent);
    if (Mirror)
        Mirror->SetZoom(percent);
    GlobalSettings.DefRPViewScale = percent;
}

void TFrmRPView::BuildView(TRichEditZQ &editor, const TRowList &rows, const TRowList *oldRows)
{
    if (!Mirror)
        return;
    const int caretLine = editor.textCursor().blockNumber();
    const TRefViewLines view =
        ReferenceLines(rows, oldRows, GlobalSettings.BasicNumPosition == 0, caretLine);
    int caretBlock = 0;
    TRichEditEx::TUpdateState state;
    Mirror->BeginUpdate(state);
    {
        // Runs at the closing brace, so the update has ended before the layout is measured below.
        // Capturing by reference lets it see the caretBlock found in the loop; equal ends make the
        // selection a bare caret.
        const auto close = qScopeGuard([&] {
            state.Sel = {Mirror->LineIndex(caretBlock), Mirror->LineIndex(caretBlock)};
            Mirror->EndUpdate(state, TRichEditEx::ufSelection);
        });
        Mirror->Clear();
        QTextCursor c(Mirror->document());
        for (int i = 0; i < int(view.Items.size()); ++i) {
            const TRefViewItem &item = view.Items[size_t(i)];
            c.movePosition(QTextCursor::End);
            // Noted before the item goes in, so this is the block where the item starts. If no
            // item matches, block 0 stays.
            if (i == view.CaretItem)
                caretBlock = c.blockNumber();
            if (item.Object) {
                // The object is inserted at the view's own caret, so the cursor is handed over and
                // fetched back afterwards.
                Mirror->setTextCursor(c);
                Mirror->InsertObjectAtCaret(*item.Object, Mirror->GetObjectSize(*item.Object));
                c = Mirror->textCursor();
                continue;
            }
            QTextCharFormat format;
            format.setForeground(item.Old ? QColor(255, 0, 0) : QColor(Qt::black));
            c.insertText(item.Text + QLatin1Char('\n'), format);
        }
    }
    // The caret's line in the middle of the view.
    const QTextBlock block = Mirror->document()->findBlockByNumber(caretBlock);
    const int top = int(Mirror->document()->documentLayout()->blockBoundingRect(block).top());
    // A line top at 900 in a 400-pixel viewport scrolls to 700; a top at 100 would give -100 and
    // is held at 0.
    Mirror->ScrollToV(std::max(0, top - Mirror->viewport()->height() / 2));
}

} // namespace zq::calcsheets
