#pragma once
// "目次・（中）表紙の更新": renews a design's front matter from the ticked nodes and sheets — the
// cover and inner covers with their section numbers, the headings of the numbered general
// calculation sheets, every sheet's page count (the page-count run) and the contents list —
// previews the contents, and writes the contents sheet for batch printing.
#include "output/ui/FrmSlctForm.h"

class QCheckBox;
class QGroupBox;
class QProgressBar;
class QRadioButton;

namespace zq {

class IXlsProgress;
class TEditUpDown;
class TSheetEditorFactory;
class TXlsBook;
class TZQXlsCtrl;
struct TAXType;

class TFrmMTSlct : public TFrmSlctForm
{
    Q_OBJECT
public:
    TFrmMTSlct(TDbZQ &db, const TSheetEditorFactory &editors, QWidget *owner = nullptr);
    ~TFrmMTSlct() override;

    // Mode 0 stores the ticks when the dialog closes, mode 1 (batch) never; Ctrl is the batch
    // job's controller (nil otherwise); page numbers are written while PageNumbers is set.
    void Setup(TVstDisp *view, int mode, int pattern, TZQXlsCtrl *ctrl, int pageNumbers);
    // The batch dialog's confirmation: no 再試行, ticks only shown, an "OK" that lets the batch
    // go on.
    void EnterConfirmMode();
    int ShowModal(QWidget *owner);
    // Adds and fills the contents sheet of Entry in Book's current book.
    void WriteContents(TXlsBook &book, const TAXType &entry, IXlsProgress *progress);
    // The start page number as typed.
    int StartPage() const;

    QLabel *PnlTopLabel;
    QGroupBox *GrpMain;
    QRadioButton *RdoMTC_MTOnly;
    QRadioButton *RdoMTC_ALL;
    QCheckBox *ChkMTC_Clear;
    TEditUpDown *EdtStartPageNo;
    QPushButton *BtnOK;
    QPushButton *BtnAbort;
    QPushButton *BtnPreview;
    QPushButton *BtnCancel;
    QPushButton *BtnPrn;
    QGroupBox *DspPrinting;
    QLabel *ListName;
    QProgressBar *ProgressBar;
    QWidget *PnlBtmBtnsR;

    // The names of the sheets the last update could not renew.
    const QStringList &NotRenewed() const { return m_notRenewed; }

protected:
    void StoreOnClose() override;
    bool Running() const override { return m_running; }

private:
    void ShowIdle();
    void ShowBusy();
    void EnableButtons(bool flag);
    void UpdateClearOption();
    void BtnOKClick();
    void BtnAbortClick();
    void BtnPreviewClick();
    void RunUpdate();
    void UpdateCoverPages();
    void PreviewContents();

    const TSheetEditorFactory &m_editors;
    int m_mode = 0;
    TZQXlsCtrl *m_ctrl = nullptr;
    bool m_pageNumbers = true;
    bool m_abort = false;
    bool m_running = false;
    bool m_confirm = false;
    QStringList m_notRenewed;
};

} // namespace zq
