/*
 * Builds and runs the print dialog: printer, page range, copies and start numbers. Execute fills
 * the printer list, applies the caller's Options and shows the form; afterwards the caller reads
 * the result from PrintChoice and GetPrnStartInfo, which take it from the controls and m_range.
 * Options must therefore be set before Execute and left alone until the results are read, since
 * the getters test them too. With poDesignStartPage the start page number comes from the store
 * when the dialog opens and goes back to it when the user confirms.
 */
#include "output/ui/PrnDialog.h"

#include "controls/ui/ControlsResources.h"
#include "controls/ui/EditUpDown.h"
#include "controls/ui/ImageLists.h"
#include "database/DbZQ.h"
#include "foundation/LibNumber.h"
#include "foundation/ZQResource.h"
#include "output/ui/PrinterUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zq {

int TDesignStartPage::GetPrintStartPage()
{
    return m_db.GetPrintStartPage();
}

void TDesignStartPage::SetPrintStartPage(int page)
{
    // The value is stored in 16 bits, so it is clamped before the cast: 40000 becomes 32767
    // instead of wrapping to a negative number.
    m_db.SetPrintStartPage(qint16(std::clamp(page, -32768, 32767)));
}

namespace {

// Only the digits 0 to 9 of a text an input method commits; full-width digits count as theirs.
QString DigitsOnly(const QString &text)
{
    // For "１２a" the full-width digits U+FF11 and U+FF12 lie 1 and 2 above U+FF10, and the letter
    // is skipped, so the result is "12".
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
        else if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
            digits += QChar(u'0' + (c.unicode() - 0xFF10));
    }
    return digits;
}

QLabel *ValueLabel()
{
    auto *label = new QLabel(QStringLiteral("NONE"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // An ignored width keeps a long printer comment from widening the dialog; the text is cut
    // instead, and PrinterLstChange puts it in the tool tip as well.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

TPrnDialog::TPrnDialog(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("PrnDialog"));
    setWindowTitle(QStringLiteral("印刷"));

    // Printer.
    PrinterLst = new QComboBox;
    PrinterLst->setObjectName(QStringLiteral("PrinterLst"));
    PrinterLst->setMinimumContentsLength(24);
    // The combo's width follows the 24 characters set above, not the longest printer name.
    PrinterLst->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    BtnProperty = new QPushButton(ControlsIcon(QStringLiteral("properties")),
                                  QStringLiteral("プロパティ(&P)"));
    PrnStatus = ValueLabel();
    PrnDevice = ValueLabel();
    PrnPort = ValueLabel();
    PrnComment = ValueLabel();
    PrintToFile = new QCheckBox(QStringLiteral("ファイルへ出力(&L)"));
    PrintToFile->setEnabled(false);
    auto *printer = new QGroupBox(QStringLiteral("プリンタ"));
    auto *pg = new QGridLayout(printer);
    auto *nameLabel = new QLabel(QStringLiteral("プリンタ名(&N)："));
    nameLabel->setBuddy(PrinterLst);
    pg->addWidget(nameLabel, 0, 0);
    pg->addWidget(PrinterLst, 0, 1);
    pg->addWidget(BtnProperty, 0, 2);
    const QString captions[] = {QStringLiteral("状態："), QStringLiteral("種類："),
                                QStringLiteral("場所："), QStringLiteral("コメント：")};
    QLabel *values[] = {PrnStatus, PrnDevice, PrnPort, PrnComment};
    for (int i = 0; i < 4; ++i) {
        pg->addWidget(new QLabel(captions[i]), i + 1, 0);
        pg->addWidget(values[i], i + 1, 1);
    }
    pg->addWidget(PrintToFile, 4, 2);
    pg->setColumnStretch(1, 1);

    // Page range.
    PrintAll = new QRadioButton(QStringLiteral("すべて(&A)"));
    PrintSelect = new QRadioButton(QStringLiteral("選択した部分(&S)"));
    PrintUser = new QRadioButton(QStringLiteral("ページ指定(&G)"));
    EdtFromPage = NumberEdit(-9, 10000);
    EdtToPage = NumberEdit(-9, 10000);
    LblFromPage = new QLabel(QStringLiteral("ページから(&F)"));
    LblFromPage->setBuddy(EdtFromPage->Edit());
    LblToPage = new QLabel(QStringLiteral("ページまで(&T)"));
    LblToPage->setBuddy(EdtToPage->Edit());
    auto *range = new QGroupBox(QStringLiteral("印刷範囲"));
    auto *rg = new QGridLayout(range);
    rg->addWidget(PrintAll, 0, 0, 1, 4);
    rg->addWidget(PrintUser, 1, 0, 1, 4);
    rg->addWidget(EdtFromPage, 2, 0);
    rg->addWidget(LblFromPage, 2, 1);
    rg->addWidget(EdtToPage, 2, 2);
    rg->addWidget(LblToPage, 2, 3);
    rg->addWidget(PrintSelect, 3, 0, 1, 4);
    rg->setColumnStretch(4, 1);

    // Copies.
    EdtCopies = NumberEdit(1, 32767);
    LblCopies = new QLabel(QStringLiteral("部数(&C)："));
    LblCopies->setBuddy(EdtCopies->Edit());
    ChkCollate = new QCheckBox(QStringLiteral("部単位で印刷(&O)"));
    // The label gets the fixed size of the list's images, and UpdateCollate asks for its pixmap in
    // that size.
    ImgCollate = new QLabel;
    const QSize imageSize = ResImageListInfo(TResImageList::ImgCollateList).Size;
    ImgCollate->setFixedSize(imageSize);
    auto *copies = new QGroupBox(QStringLiteral("印刷部数"));
    auto *cg = new QGridLayout(copies);
    cg->addWidget(LblCopies, 0, 0);
    cg->addWidget(EdtCopies, 0, 1);
    cg->addWidget(ImgCollate, 1, 0);
    cg->addWidget(ChkCollate, 1, 1);
    cg->setColumnStretch(2, 1);
    cg->setRowStretch(2, 1);

    // Start numbers.
    EdtStartPageNo = NumberEdit(-9, 10000);
    LblStartPageNo = new QLabel(QStringLiteral("ページ番号初期値"));
    LblStartPageNo->setBuddy(EdtStartPageNo->Edit());
    LblStartPageUnit = new QLabel(QStringLiteral("頁"));
    LblStartPageRange = new QLabel(QStringLiteral("(-9  ～　10000)"));
    EdtStartSerial = NumberEdit(1, 10000);
    LblStartSerial = new QLabel(QStringLiteral("仮番号初期値"));
    LblStartSerial->setBuddy(EdtStartSerial->Edit());
    auto *numbers = new QGroupBox(QStringLiteral("番号"));
    auto *ng = new QGridLayout(numbers);
    ng->addWidget(LblStartPageNo, 0, 0);
    ng->addWidget(EdtStartPageNo, 0, 1);
    ng->addWidget(LblStartPageUnit, 0, 2);
    ng->addWidget(LblStartPageRange, 0, 3);
    ng->addWidget(LblStartSerial, 1, 0);
    ng->addWidget(EdtStartSerial, 1, 1);
    ng->setColumnStretch(4, 1);

    BtnOK = new QPushButton(ControlsIcon(QStringLiteral("mark-done")), QStringLiteral("OK"));
    BtnOK->setDefault(true);
    BtnCancel =
        new QPushButton(ControlsIcon(QStringLiteral("abort")), QStringLiteral("キャンセル"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);

    auto *middle = new QHBoxLayout;
    middle->addWidget(range, 3);
    middle->addWidget(copies, 2);
    auto *root = new QVBoxLayout(this);
    root->addWidget(printer);
    root->addLayout(middle);
    root->addWidget(numbers);
    root->addLayout(buttons);
    root->setSizeConstraint(QLayout::SetMinimumSize);

    // This signal also comes when code changes the list, which is why Execute blocks it while
    // filling.
    connect(PrinterLst, &QComboBox::currentIndexChanged, this, [this] { PrinterLstChange(); });
    connect(BtnProperty, &QPushButton::clicked, this,
            [this] { ShowPrinterProperties(PrinterLst->currentText(), this); });
    // The clicked signal comes from the user only, not from setChecked, so code that checks a
    // button must call SetRange itself, as Execute does.
    connect(PrintAll, &QRadioButton::clicked, this, [this] { SetRange(prAll); });
    connect(PrintSelect, &QRadioButton::clicked, this, [this] { SetRange(prSelection); });
    connect(PrintUser, &QRadioButton::clicked, this, [this] { SetRange(prPageNums); });
    // Unlike clicked, toggled also follows changes made by code, so the picture always matches the
    // box.
    connect(ChkCollate, &QCheckBox::toggled, this, [this] { UpdateCollate(); });
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    PrintAll->setChecked(true);
    // Stays disabled until ApplyOptions finds poSelection in the options.
    PrintSelect->setEnabled(false);
    UpdateRangeControls();
    UpdateCollate();
}

TPrnDialog::~TPrnDialog() = default;

namespace {

// Text an input method commits into a number edit keeps its digits only.
class TDigitsOnlyFilter : public QObject
{
public:
    using QObject::QObject;
    // Changes the event in place and passes it on, so the edit itself still inserts the text. The
    // replacement start and length are handed back because setCommitString would otherwise reset
    // them to 0.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::InputMethod) {
            auto *im = static_cast<QInputMethodEvent *>(event);
            if (!im->commitString().isEmpty())
                im->setCommitString(DigitsOnly(im->commitString()), im->replacementStart(),
                                    im->replacementLength());
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The edit has no parent yet; the layout it is added to gives it one. Text and position both start
// at 1, which lies inside the ranges used here, -9 to 10000 and 1 to 32767.
TEditUpDown *NewPageNumberEdit(int min, int max)
{
    auto *edit = new TEditUpDown;
    edit->SetFormat(QStringLiteral("0"));
    edit->SetMin(min);
    edit->SetMax(max);
    edit->SetMinEnabled(true);
    edit->SetMaxEnabled(true);
    edit->SetText(QStringLiteral("1"));
    edit->SetPosition(1);
    edit->SetLayout(tlCenter);
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 40);
    edit->setMinimumHeight(edit->fontMetrics().height() + 10);
    edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Typed characters other than digits are dropped; the editing keys are no characters.
    QObject::connect(edit, &TEditUpDown::OnKeyPress, edit, [](QChar &key) {
        // Backspace and other control characters are not printable and pass unchanged. A printable
        // character outside 0 to 9 is replaced by a null character, so "7" stays and "a" goes.
        // Full-width digits typed as keys are dropped here too; only those committed by an input
        // method are converted.
        if (key.isPrint() && (key < QLatin1Char('0') || key > QLatin1Char('9')))
            key = QChar();
    });
    // The edit owns the filter, so both go together.
    edit->Edit()->installEventFilter(new TDigitsOnlyFilter(edit));
    return edit;
}

// Adds the dialog as a second filter on the inner edit for the Enter key. Qt runs the filter
// installed last first, but the two look at different event types, so their order does not matter.
TEditUpDown *TPrnDialog::NumberEdit(int min, int max)
{
    TEditUpDown *edit = NewPageNumberEdit(min, max);
    edit->Edit()->installEventFilter(this);
    return edit;
}

// When FocusNextOnEnter takes the key, the event ends here and does not reach the edit; other
// events go on to the base class.
bool TPrnDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && FocusNextOnEnter(static_cast<QKeyEvent *>(event)))
        return true;
    return TFormEx::eventFilter(watched, event);
}

bool TPrnDialog::Execute()
{
    {
        // Clearing and filling the combo changes its index more than once; with signals blocked,
        // PrinterLstChange runs just once, below, with the final selection.
        const QSignalBlocker block(PrinterLst);
        FillPrinterList(PrinterLst);
    }
    PrinterLstChange();
    ApplyOptions();
    // Each run starts with all pages, even if the dialog was used before. The copies and page
    // edits are not reset here and keep their last values.
    PrintAll->setChecked(true);
    SetRange(prAll);
    UpdateCollate();
    // An owner not on the screen (the preview behind a batch print) gives no place: the window
    // the user works in does.
    const QWidget *owner = parentWidget();
    if (owner && !owner->isVisible())
        owner = QApplication::activeWindow();
    // Centring is the fallback when no stored placement could be loaded.
    if (!LoadPlacement(RegRoot::CurrentUser, GetRegistryKey(), true))
        CenterOnOwner(owner);
    return ShowModalForm() == QDialog::Accepted;
}

// The flags work in two directions: poPageNums and poSelection enable their controls, while the
// poNo flags disable theirs. With no flag set, copies and both start numbers are open, but only
// all pages can be printed.
void TPrnDialog::ApplyOptions()
{
    PrintUser->setEnabled(Options & poPageNums);
    PrintSelect->setEnabled(Options & poSelection);
    const bool copies = !(Options & poNoCopies);
    // The casts give the list one element type, which a range-for over braces needs.
    for (QWidget *w : {static_cast<QWidget *>(LblCopies), static_cast<QWidget *>(EdtCopies),
                       static_cast<QWidget *>(ChkCollate), static_cast<QWidget *>(ImgCollate)})
        w->setEnabled(copies);
    const bool pageNo = !(Options & poNoStartPageNo);
    for (QWidget *w :
         {static_cast<QWidget *>(LblStartPageNo), static_cast<QWidget *>(EdtStartPageNo),
          static_cast<QWidget *>(LblStartPageUnit), static_cast<QWidget *>(LblStartPageRange)})
        w->setEnabled(pageNo);
    LblStartSerial->setEnabled(!(Options & poNoStartSerial));
    EdtStartSerial->setEnabled(!(Options & poNoStartSerial));
    if ((Options & poDesignStartPage) && m_store) {
        // Text and position are set together, as in NewPageNumberEdit, so the edit's number and
        // its shown text agree.
        const int page = m_store->GetPrintStartPage();
        EdtStartPageNo->SetText(QString::number(page));
        EdtStartPageNo->SetPosition(page);
    }
}

// Both accept and reject end in done, so this one place sees each way of closing. The test matches
// the one in ApplyOptions: a number is written back only where one was read.
void TPrnDialog::done(int result)
{
    // Only a confirmed start page number goes into the design.
    if (result == QDialog::Accepted && (Options & poDesignStartPage) && m_store)
        m_store->SetPrintStartPage(StrToIntSafe(EdtStartPageNo->Text()));
    TFormEx::done(result);
}

void TPrnDialog::PrinterLstChange()
{
    const QString name = PrinterLst->currentText();
    const TPrinterInfo2 info = GetPrinterInfo(name);
    // Called for its effect, not its result: the current printer's settings exist from here on,
    // made from its defaults if this is the first time.
    PrinterMode(CurrentPrinterName());
    PrnStatus->setText(info.Status);
    PrnDevice->setText(info.Driver);
    PrnPort->setText(info.Port);
    PrnComment->setText(info.Comment);
    for (QLabel *label : {PrnStatus, PrnDevice, PrnPort, PrnComment})
        label->setToolTip(label->text());
    BtnProperty->setEnabled(!IsPdfPrinter(CurrentPrinterName()));
}

// The range is kept in m_range rather than read from the radio buttons, so each change has to come
// through here to keep the page edits in step.
void TPrnDialog::SetRange(int range)
{
    m_range = range;
    UpdateRangeControls();
}

// The page edits and their labels are open only for a page range; their numbers stay when another
// range is chosen.
void TPrnDialog::UpdateRangeControls()
{
    const bool pages = m_range == prPageNums;
    for (QWidget *w : {static_cast<QWidget *>(EdtFromPage), static_cast<QWidget *>(EdtToPage),
                       static_cast<QWidget *>(LblFromPage), static_cast<QWidget *>(LblToPage)})
        w->setEnabled(pages);
}

// Image 0 shows separate pages, image 1 collated sets. If the list is too short, the label keeps
// what it had.
void TPrnDialog::UpdateCollate()
{
    const QList<QIcon> &images = ResImages(TResImageList::ImgCollateList);
    const int index = ChkCollate->isChecked() ? 1 : 0;
    if (index < images.size())
        ImgCollate->setPixmap(images[index].pixmap(ImgCollate->size()));
}

// A number switched off by its option is given as 0, whatever its disabled edit still shows.
TStartInfo TPrnDialog::GetPrnStartInfo() const
{
    TStartInfo info;
    info.SerialNo = (Options & poNoStartSerial) ? 0 : StrToIntSafe(EdtStartSerial->Text());
    info.PageNo = (Options & poNoStartPageNo) ? 0 : StrToIntSafe(EdtStartPageNo->Text());
    return info;
}

int TPrnDialog::GetCopies() const
{
    if (Options & poNoCopies)
        return 1;
    // At least one copy is printed: a text that reads as 0 or less gives 1. The cast gives
    // std::max two arguments of the same type.
    return std::max(1, int(StrToIntSafe(EdtCopies->Text())));
}

bool TPrnDialog::IsCollated() const
{
    return ChkCollate->isChecked();
}

int TPrnDialog::GetFromPage() const
{
    // Read whatever the range is, so the value counts only with prPageNums. The pair is not put in
    // order: from 5 to 2 is returned as 5 and 2.
    return StrToIntSafe(EdtFromPage->Text());
}

int TPrnDialog::GetToPage() const
{
    return StrToIntSafe(EdtToPage->Text());
}

TPrnChoice TPrnDialog::PrintChoice() const
{
    // The values follow the field order of TPrnChoice. With poNoCopies the copies are 1, but the
    // collate flag is still the state of the disabled box.
    return {m_range, GetFromPage(), GetToPage(), GetCopies(), IsCollated()};
}

} // namespace zq
