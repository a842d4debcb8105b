#pragma once
// The print preview "印刷プレビュー" and the place every print and preview command ends: callers
// add an output (printer or preview), start it, print their books into it, end it and delete it.
// The preview shows one page at a time, drawn at screen resolution at the chosen scale, pages
// through the book and prints it from there.
#include "foundation/ui/FormEx.h"
#include "output/PrnOutput.h"

#include <QPoint>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QScrollArea;
class QToolBar;
class QToolButton;

namespace zq {

class TFrmProgress;
class TPrnDialog;

class TFrmPrn : public TFormEx, public IPrnHost
{
    Q_OBJECT
public:
    explicit TFrmPrn(QWidget *owner = nullptr);
    ~TFrmPrn() override;

    // The caller's dialog when one was lent, else the form's own.
    TPrnDialog *GetPrnDialog() const;
    void SetPrnDialog(TPrnDialog *dialog) { m_callerDialog = dialog; }

    TPrnDev *AddForm(int kind, TPrnDev *ref, const QString &documentName);
    int StartDoc();
    int PrintBook(TXlsPrnBook &book, TFrmProgress *progress, TStartInfo &start);
    int EndDoc(bool complete = true);
    void DeleteLastForm();
    TPrnDev *LastForm() const;
    // Draws one page on the current form of the last entry's control; a descendant may draw its
    // pages its own way.
    virtual int RenderPages(const TXlsPrnBook &book, int pageNo, const TPageInfo &info,
                            const TPrnPage &page);
    TPrnOutput &Output() const;

    // The preview: keeps the book and shows it modally.
    int PreviewBook(TXlsPrnBook &book) override;
    // Keeps the book and goes to its first page, without showing the form.
    void SetBook(TXlsPrnBook *book);
    int CurrentPage() const { return m_current; }
    int PageCount() const { return m_count; }
    void GoToPage(int index);
    // Draws the current page while the form is visible; unless forced only when the page area's
    // size changed since the last drawing.
    void ShowPage(bool force);
    // -1 (自動調整), 200, 150, 100, 75 or 50: ticks it, redraws and stores it.
    void SetScale(int scale);
    int Scale() const { return m_scale; }
    // The toolbar's 表示倍率: the scale above the ticked one, the first wrapping to the last.
    void NextScale();
    // Prints the book from the preview, asking the print dialog for the page range.
    void PrintFromPreview();
    // The page as last drawn.
    QImage PageImageShown() const;

    // IPrnHost
    TPrnChoice PrintChoice() override;
    std::unique_ptr<IPrnDevice> OpenPrinter(const QString &documentName) override;
    // Stores what closing stores, then closes.
    void done(int result) override;

    QAction *ActPrint;
    QAction *ActFirst;
    QAction *ActPrev;
    QAction *ActNext;
    QAction *ActLast;
    QAction *ActScale;
    QAction *ActClose;
    // The help items: they do nothing until the editor that owns the preview hooks them.
    QAction *MITopic, *MIMorlaWeb, *MIVersion;
    // Topic, WebPage and Version run on these items from now on (none: nothing), while
    // Context lives.
    void HookHelpItems(QObject *context, const std::function<void()> &topic,
                       const std::function<void()> &webPage, const std::function<void()> &version);
    QMenu *MnuScale;
    QActionGroup *ScaleGroup;
    QToolBar *ToolBar;
    QScrollArea *ScrollBox;
    QLabel *PageImage;
    QLabel *LblName;
    QLabel *LblPage;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class TOutput;
    void UpdateNavigation();
    // Captions beside the icons while they all fit across the form, else icons alone: no
    // command folds away behind the tool bar's extension button.
    void FitToolBar();
    bool DragEvent(QEvent *event);

    std::unique_ptr<TPrnDialog> m_dialog;
    TPrnDialog *m_callerDialog = nullptr;
    std::unique_ptr<TOutput> m_output;
    TXlsPrnBook *m_book = nullptr;
    int m_current = 0;
    int m_count = 0;
    int m_lastWidth = -1;
    int m_lastHeight = -1;
    int m_scale = -1;
    bool m_dragging = false;
    QPoint m_dragAt;
    bool m_placed = false;
};

} // namespace zq
