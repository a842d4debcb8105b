/*
 * Runs a print or a preview for the entry that LastForm returns; its kind decides the route. For a
 * printer, StartDoc opens a device, PrintBook loops over the pages, RenderPage picks the form and
 * draws, and EndDoc completes the document, or discards it once m_failed is set. For a preview,
 * PrintBook hands the book to the host and RenderPage draws one page into PreviewImage. Entries
 * may share one control block with its device, forms and drawing, and the page list and zooms are
 * cached for one book at a time.
 */
#include "output/PrnOutput.h"

#include "foundation/MessageService.h"
#include "foundation/ZQRegistry.h"
#include "sheetgrid/Sheet.h"

#include <QPainter>
#include <cmath>

namespace zq {

namespace {

constexpr qreal kMmPerInch = 25.4;

const TSheet *SheetOf(const TXlsPrnBook &book, const TPrnPage &page)
{
    const TXlsPrnSheetInfo *info = book.SheetAt(page);
    return info ? info->Sheet : nullptr;
}

} // namespace

QString NoFormText(const TSheet &sheet)
{
    return QStringLiteral("用紙「%1」の帳票（%2.CRF）がありません。")
        .arg(PaperCaption(sheet.PaperSize, sheet.PaperOrient),
             PageFormKey(sheet.PaperSize, sheet.PaperOrient));
}

// Orientation 0 reads as landscape and any other code as portrait: paper 1 with orientation 0
// gives "レター 横". The default case drops the last character of the form key.
QString PaperCaption(int paperCode, int orientationCode)
{
    QString paper;
    switch (paperCode) {
    case 1:
        paper = QStringLiteral("レター");
        break;
    case 3:
        paper = QStringLiteral("タブロイド");
        break;
    case 5:
        paper = QStringLiteral("リーガル");
        break;
    case 7:
        paper = QStringLiteral("エグゼクティブ");
        break;
    default:
        // The form key's prefix names the others.
        paper = PageFormKey(paperCode, orientationCode).chopped(1);
        break;
    }
    return paper + (orientationCode == 0 ? QStringLiteral(" 横") : QStringLiteral(" 縦"));
}

// ---- form list

TFrmItem *TFrmList::Find(const QString &key)
{
    const auto at = m_items.find(key);
    return at == m_items.end() ? nullptr : &at->second;
}

TFrmItem &TFrmList::Add(TFrmItem item)
{
    // Copied first because the item is moved from in the same call that needs its key. An item
    // already stored under that key is replaced.
    const QString key = item.Key;
    return m_items.insert_or_assign(key, std::move(item)).first->second;
}

// ---- outputs

TPrnOutput::TPrnOutput(IPrnHost &host, QString formFolder)
    : FormFolder(std::move(formFolder))
    , Options(TPagePrintOptions::FromSettings(GlobalSettings, false))
    , m_host(host)
{
}

TPrnOutput::~TPrnOutput() = default;

// With a ref the new entry shares its control block, and documentName is ignored; kind 0 also
// takes over the ref's kind. The list owns each entry through a unique_ptr, so the returned
// pointer stays valid while the list grows, until that entry is deleted.
TPrnDev *TPrnOutput::AddForm(int kind, TPrnDev *ref, const QString &documentName)
{
    auto entry = std::make_unique<TPrnDev>();
    if (ref) {
        entry->Kind = kind == 0 ? ref->Kind : kind;
        entry->Control = ref->Control;
    } else {
        entry->Kind = kind;
        entry->Control = std::make_shared<TCorep>(documentName.isEmpty() ? QStringLiteral("無題")
                                                                         : documentName);
    }
    m_list.push_back(std::move(entry));
    return m_list.back().get();
}

// Tells whether another entry of the same kind uses the same control block. If so, StartDoc and
// EndDoc do nothing for this entry and DeleteLastForm leaves the device alone, so nested entries
// draw into one running document. Sharing with an entry of another kind doesn't count.
bool TPrnOutput::SharesWithSameKind(const TPrnDev &entry) const
{
    for (const auto &other : m_list)
        if (other.get() != &entry && other->Control == entry.Control && other->Kind == entry.Kind)
            return true;
    return false;
}

// Returns kPrintDocStart both on failure and when the user cancels, but only a failure shows a
// message. Otherwise the result is 0 or what the device returned.
int TPrnOutput::StartDoc()
{
    TPrnDev *last = LastForm();
    if (!last)
        return kPrintDocStart;
    if (SharesWithSameKind(*last))
        return 0;
    TCorep &control = *last->Control;
    if (last->Kind == kPrnPreview) {
        control.PreviewImage = QImage();
        return 0;
    }
    if (last->Kind != kPrnPrinter)
        return kPrintDocStart;
    std::unique_ptr<IPrnDevice> device = m_host.OpenPrinter(control.DocumentName);
    if (!device)
        return kPrintDocStart; // the user cancelled
    const int result = device->BeginDoc(control.DocumentName);
    if (result < 0) {
        ShowError(device->ErrorText());
        return kPrintDocStart;
    }
    // Stored only once BeginDoc has succeeded, so a non-null Device means a running document,
    // which EndDoc and RenderOnPrinter rely on. m_failed starts afresh with each document.
    control.Device = std::move(device);
    m_failed = false;
    return result;
}

int TPrnOutput::PrintBook(TXlsPrnBook &book, IPrnProgress *progress, TStartInfo &start)
{
    TPrnDev *last = LastForm();
    m_pagesBook = nullptr; // the book may have been written since
    if (last && last->Kind == kPrnPrinter)
        return PrintPages(book, progress, start);
    if (last && last->Kind == kPrnPreview)
        return m_host.PreviewBook(book);
    return kPrintWrongKind;
}

int TPrnOutput::EndDoc(bool complete)
{
    TPrnDev *last = LastForm();
    if (!last)
        return kPrintDocEnd;
    if (SharesWithSameKind(*last) || last->Kind == kPrnPreview)
        return 0;
    if (last->Kind != kPrnPrinter || !last->Control->Device)
        return kPrintDocEnd;
    // Taking the device out ends the running state whatever the result; a second EndDoc finds none
    // and returns kPrintDocEnd. After a failed page the document is discarded even if complete is
    // true, and a discard that succeeds still returns 0.
    std::unique_ptr<IPrnDevice> device = std::move(last->Control->Device);
    const int result = device->EndDoc(complete && !m_failed);
    if (result < 0) {
        ShowError(device->ErrorText());
        return kPrintDocEnd;
    }
    return result;
}

void TPrnOutput::DeleteLastForm()
{
    if (m_list.empty())
        return;
    // The control block can live on through an entry of another kind, so the device is reset
    // explicitly below and not left to the shared pointer.
    std::unique_ptr<TPrnDev> entry = std::move(m_list.back());
    m_list.pop_back();
    // A printer document left running is discarded with its entry.
    if (entry->Kind == kPrnPrinter && !SharesWithSameKind(*entry))
        entry->Control->Device.reset();
}

// The cache goes by the book's address and can't notice changes inside the same book, which is why
// PrintBook clears m_pagesBook first. The returned reference shows other pages once a different
// book is asked for.
const std::vector<TPrnPage> &TPrnOutput::PagesOf(const TXlsPrnBook &book)
{
    if (m_pagesBook != &book) {
        m_pages = book.Pages();
        m_pagesBook = &book;
        m_zooms.clear();
    }
    return m_pages;
}

// The zoom is worked out once per sheet, from the first of its pages asked for, and then used for
// all pages of that sheet. PagesOf comes first because it drops the zooms of a different book,
// whose indexes could be the same.
int TPrnOutput::ZoomOf(const TXlsPrnBook &book, const TPrnPage &page, const TCrPageForm &form)
{
    PagesOf(book);
    const std::pair<int, int> key{page.BookIndex, page.SheetIndex};
    auto at = m_zooms.find(key);
    if (at == m_zooms.end())
        at = m_zooms.emplace(key, PagePrintZoom(book, page, form)).first;
    return at->second;
}

// The index counts from 0; when it is out of range, page is left untouched.
int TPrnOutput::LocatePage(const TXlsPrnBook &book, int index, TPrnPage &page)
{
    const std::vector<TPrnPage> &pages = PagesOf(book);
    if (index < 0 || index >= int(pages.size()))
        return kPrintNoPages;
    page = pages[size_t(index)];
    return 0;
}

TFrmItem *TPrnOutput::SelectForm(int paperCode, int orientationCode)
{
    TPrnDev *last = LastForm();
    if (!last)
        return nullptr;
    TCorep &control = *last->Control;
    const QString key = PageFormKey(paperCode, orientationCode);
    TFrmItem *item = control.Forms.Find(key);
    // A form that can't be opened is stored too, with a null Form, so OpenPageForm is tried once
    // per key and control block. CurrentForm then points to that item, and callers must go by the
    // null result.
    if (!item) {
        TFrmItem fresh;
        fresh.Key = key;
        fresh.FileName = key + QStringLiteral(".CRF");
        fresh.PaperCode = paperCode;
        fresh.Form = OpenPageForm(FormFolder, paperCode, orientationCode);
        item = &control.Forms.Add(std::move(fresh));
    }
    control.CurrentForm = item;
    return item->Form ? item : nullptr;
}

// A missing form ends a print with an error, while a preview only loses that page. Both return
// kPrintNoForm.
int TPrnOutput::RenderPage(const TXlsPrnBook &book, int pageNo, const TPageInfo &info,
                           const TPrnPage &page)
{
    TPrnDev *last = LastForm();
    const TSheet *sheet = SheetOf(book, page);
    if (!last || !sheet || (last->Kind != kPrnPrinter && last->Kind != kPrnPreview))
        return kPrintNoForm;
    if (!SelectForm(sheet->PaperSize, sheet->PaperOrient)) {
        if (last->Kind == kPrnPrinter) {
            ShowError(NoFormText(*sheet) + QStringLiteral("印刷を中止しました。"));
            return kPrintNoForm;
        }
        // The preview tells of each missing form once and shows no page for it.
        if (m_toldKeys.insert(PageFormKey(sheet->PaperSize, sheet->PaperOrient)).second)
            ShowError(NoFormText(*sheet));
        last->Control->PreviewImage = QImage();
        return kPrintNoForm;
    }
    TCorep &control = *last->Control;
    return last->Kind == kPrnPrinter ? RenderOnPrinter(control, book, pageNo, info, page)
                                     : RenderPreview(control, book, pageNo, info, page);
}

// Needs CurrentForm set by SelectForm. RenderPages only records into control.Draw; PrintOut then
// plays the recording onto the device's painter, so the page has to be begun before and ended
// after.
int TPrnOutput::RenderOnPrinter(TCorep &control, const TXlsPrnBook &book, int pageNo,
                                const TPageInfo &info, const TPrnPage &page)
{
    if (!control.Device)
        return kPrintNoForm;
    control.ResolutionX = control.ResolutionY = 300;
    control.Zoom = ZoomOf(book, page, *control.CurrentForm->Form);
    QPainter *painter = control.Device->BeginPage(*control.CurrentForm->Form);
    if (!painter) {
        ShowError(control.Device->ErrorText());
        return kPrintNoForm;
    }
    // The drawing is reused from page to page; without clearing, the previous page would be
    // printed again.
    control.Draw.Clear();
    control.Draw.SetPrintScale(control.Zoom);
    m_target = TPageTarget{true, control.ResolutionX};
    RenderPages(book, pageNo, info, page);
    control.Draw.PrintOut(*painter);
    control.Device->EndPage();
    return 0;
}

// Sizes the image from paper, Dpi and scale. With 210 x 297 mm, Dpi 96 and Scale 50 the full width
// is 210 / 25.4 * 96 = 793.7 pixels, so the image is 397 x 561, the target resolution is 48 and a
// page zoom of 80 becomes 40.
int TPrnOutput::RenderPreview(TCorep &control, const TXlsPrnBook &book, int pageNo,
                              const TPageInfo &info, const TPrnPage &page)
{
    const TCrPageForm &form = *control.CurrentForm->Form;
    const QSizeF pagePixels = form.PaperMm / kMmPerInch * m_view.Dpi;
    qreal scale = m_view.Scale / 100.0;
    // A negative Scale means fit to width: FitWidth 600 over 793.7 pixels gives about 0.76. The
    // floor of 0.01 and the minimum of one pixel per side below keep the image from being empty.
    if (m_view.Scale < 0)
        scale = pagePixels.width() > 0 ? m_view.FitWidth / pagePixels.width() : 1;
    scale = std::max(scale, 0.01);
    const QSize size(std::max(1, int(std::lround(pagePixels.width() * scale))),
                     std::max(1, int(std::lround(pagePixels.height() * scale))));
    control.ResolutionX = control.ResolutionY = int(std::lround(m_view.Dpi));
    control.Zoom = int(std::lround(ZoomOf(book, page, form) * scale));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int dotsPerMeter = int(std::lround(m_view.Dpi / kMmPerInch * 1000));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    control.Draw.Clear();
    control.Draw.SetPrintScale(control.Zoom);
    m_target = TPageTarget{false, int(std::lround(m_view.Dpi * scale))};
    RenderPages(book, pageNo, info, page);
    {
        // The inner scope ends the painter before the image is moved away, since an image must not
        // change hands while it is being painted on.
        QPainter painter(&image);
        control.Draw.PrintOut(painter);
    }
    control.PreviewImage = std::move(image);
    return 0;
}

int TPrnOutput::RenderPages(const TXlsPrnBook &book, int pageNo, const TPageInfo &info,
                            const TPrnPage &page)
{
    // Checks the form again because SelectForm leaves CurrentForm on an item without a Form when
    // none could be opened.
    TPrnDev *last = LastForm();
    if (!last || !last->Control->CurrentForm || !last->Control->CurrentForm->Form)
        return 0;
    TPageDrawing drawing(Options, m_target);
    return drawing.RenderPages(last->Control->Draw, *last->Control->CurrentForm->Form, book, pageNo,
                               info, page);
}

int TPrnOutput::PrintPages(TXlsPrnBook &book, IPrnProgress *progress, TStartInfo &start)
{
    // A copy, because drawing goes through PagesOf again and may rebuild m_pages while the loop
    // still uses its indexes.
    const std::vector<TPrnPage> pages = PagesOf(book);
    const TPageNumbering numbering = TPageNumbering::OfBook(book, pages);
    const TPrnChoice choice = m_host.PrintChoice();
    // The loop passes indexes from 0, while RenderPage takes page numbers from 1. Once m_failed is
    // set, by this book or an earlier one in the same document, each further page is refused
    // without drawing.
    const int result =
        PrintPageLoop(numbering, choice, start, progress, [&](int index, const TPageInfo &info) {
            if (m_failed)
                return kPrintNoForm;
            return RenderPage(book, index + 1, info, pages[size_t(index)]);
        });
    // Any nonzero loop result marks the whole document, so EndDoc discards it and no part of it is
    // printed.
    if (result != 0)
        m_failed = true;
    return result;
}

} // namespace zq
