/*
 * Turns drawn pages into a PDF file or into CUPS jobs. Both devices expect BeginDoc, then
 * BeginPage for each page, then EndDoc, and the painter they hand out stays theirs. The CUPS
 * device draws through a PDF file device, one spool file per run of pages on the same paper, and
 * submits the spools only in EndDoc. A device destroyed with its document still open discards it.
 */
#include "output/PrnDevice.h"

#include "foundation/SaveFile.h"
#include "foundation/TextFile.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QScopeGuard>
#include <cups/cups.h>

namespace zq {

// ---- PDF file

TPdfFileDevice::TPdfFileDevice(QString fileName)
    : m_fileName(std::move(fileName))
{
}

TPdfFileDevice::~TPdfFileDevice()
{
    // An unfinished document leaves the file as it was.
    if (m_file)
        EndDoc(false);
}

int TPdfFileDevice::Fail(const QString &text)
{
    m_error = text;
    return -1;
}

// A non-null m_file marks an open document for the other methods, so it is reset when opening
// fails.
int TPdfFileDevice::BeginDoc(const QString &title)
{
    m_title = title;
    m_pages = 0;
    m_error.clear();
    m_file = std::make_unique<QSaveFile>(m_fileName);
    if (!m_file->open(QIODevice::WriteOnly)) {
        m_file.reset();
        return Fail(QStringLiteral("ファイル %1 に書き込めません。").arg(m_fileName));
    }
    return 0;
}

QPainter *TPdfFileDevice::BeginPage(const TCrPageForm &form)
{
    if (!m_file)
        return nullptr;
    // The writer waits for the first page because starting the painter opens page one, which needs
    // its layout by then. Later pages likewise set the layout before newPage, so that it applies
    // to the new page and not the one just drawn.
    if (!m_writer) {
        m_writer = std::make_unique<QPdfWriter>(m_file.get());
        m_writer->setTitle(m_title);
        m_writer->setCreator(QStringLiteral("ZQ"));
        m_writer->setPageLayout(PageLayoutOf(form));
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_writer.get())) {
            Fail(QStringLiteral("ファイル %1 に書き込めません。").arg(m_fileName));
            return nullptr;
        }
    } else {
        m_writer->setPageLayout(PageLayoutOf(form));
        m_writer->newPage();
    }
    ++m_pages;
    return m_painter.get();
}

int TPdfFileDevice::EndDoc(bool complete)
{
    if (!m_file)
        return complete ? -1 : 0;
    // The order matters: ending the painter finishes the PDF, and the writer must go before the
    // file it writes to. Moving the file into a local leaves m_file null on every path below, so
    // the document counts as closed even if the commit fails.
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
    m_writer.reset();
    std::unique_ptr<QSaveFile> file = std::move(m_file);
    // Without a commit the target file keeps its old content. A document with no pages ends here
    // as success, not as an error.
    if (!complete || m_pages == 0) {
        file->cancelWriting();
        return 0;
    }
    if (!CommitSaveFile(*file))
        return Fail(QStringLiteral("ファイル %1 に書き込めません。").arg(m_fileName));
    return 0;
}

// ---- CUPS job

namespace {

QByteArray Queue(const QString &printer)
{
    return printer.section(QLatin1Char('/'), 0, 0).toUtf8();
}

QByteArray Instance(const QString &printer)
{
    return printer.section(QLatin1Char('/'), 1).toUtf8();
}

QString CupsError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

} // namespace

TCupsJobDevice::TCupsJobDevice(QString printer, TJobOptions options)
    : m_printer(std::move(printer))
    , m_options(std::move(options))
{
}

// Discarding returns before SendJob is reached, so no override of a derived class, already
// destroyed by now, is needed here.
TCupsJobDevice::~TCupsJobDevice()
{
    if (m_started)
        EndDoc(false);
}

int TCupsJobDevice::Fail(const QString &text)
{
    m_error = text;
    return -1;
}

QString TCupsJobDevice::Refusal()
{
    const QByteArray queue = Queue(m_printer), instance = Instance(m_printer);
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(),
                                         instance.isEmpty() ? nullptr : instance.constData());
    if (!dest)
        return CupsError();
    // The option text belongs to dest, so it is compared before dest is freed. qstrcmp takes a
    // null pointer and reports a difference, so a missing attribute counts as accepting.
    const bool accepting =
        qstrcmp(cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options),
                "false") != 0;
    cupsFreeDests(1, dest);
    return accepting ? QString() : QStringLiteral("このプリンタは印刷を受け付けていません。");
}

int TCupsJobDevice::SendJob(const QString &spool, const TJobOptions &options, QString &error)
{
    // The entries borrow their pointers from options, which must stay unchanged until
    // cupsPrintFile2 returns. The casts are there because cups_option_t has non-const fields.
    std::vector<cups_option_t> list;
    list.reserve(options.size());
    for (const auto &[name, value] : options)
        list.push_back(
            {const_cast<char *>(name.constData()), const_cast<char *>(value.constData())});
    const int job = cupsPrintFile2(
        CUPS_HTTP_DEFAULT, Queue(m_printer).constData(), QFile::encodeName(spool).constData(),
        m_title.toUtf8().constData(), int(list.size()), list.empty() ? nullptr : list.data());
    if (job <= 0)
        error = CupsError();
    return job;
}

int TCupsJobDevice::BeginDoc(const QString &title)
{
    m_title = title;
    m_error.clear();
    m_pages = 0;
    const QString refusal = Refusal();
    if (!refusal.isEmpty())
        return Fail(
            QStringLiteral("プリンタ %1 で印刷を開始できません。\n%2").arg(m_printer, refusal));
    m_started = true;
    return 0;
}

bool TCupsJobDevice::StartRun(const QString &paper)
{
    const QString spool =
        MakeTempFileName(GetWorkFolder(), QStringLiteral("ZQPJ"), QStringLiteral(".pdf"));
    if (spool.isEmpty()) {
        Fail(QStringLiteral("プリンタ %1 で印刷を開始できません。\n作業フォルダに書き込めません。")
                 .arg(m_printer));
        return false;
    }
    // Recorded before the file is opened, so that RemoveSpools also covers a run whose start
    // fails.
    m_runs.push_back({paper, spool});
    m_pdf = std::make_unique<TPdfFileDevice>(spool);
    if (m_pdf->BeginDoc(m_title) < 0) {
        m_error = m_pdf->ErrorText();
        m_pdf.reset();
        return false;
    }
    return true;
}

// Having no open run is success, which lets BeginPage call this before the first page. m_pdf is
// null afterwards whatever the outcome.
bool TCupsJobDevice::EndRun(bool complete)
{
    if (!m_pdf)
        return true;
    const std::unique_ptr<TPdfFileDevice> pdf = std::move(m_pdf);
    if (pdf->EndDoc(complete) < 0) {
        Fail(QStringLiteral("プリンタ %1 に印刷を送れません。\n作業フォルダに書き込めません。")
                 .arg(m_printer));
        return false;
    }
    return true;
}

QPainter *TCupsJobDevice::BeginPage(const TCrPageForm &form)
{
    if (!m_started)
        return nullptr;
    const QString paper = PageLayoutOf(form).pageSize().key();
    // A non-null m_pdf means m_runs has an entry, so back() is reached only when there is one.
    // Pages on A4, A4, A3, A4 make three runs; the last A4 page doesn't rejoin the first run, as
    // that would break the page order.
    if (!m_pdf || m_runs.back().Paper != paper) {
        if (!EndRun(true) || !StartRun(paper))
            return nullptr;
    }
    QPainter *painter = m_pdf->BeginPage(form);
    if (!painter)
        m_error = m_pdf->ErrorText();
    else
        ++m_pages;
    return painter;
}

void TCupsJobDevice::RemoveSpools()
{
    for (const TRun &run : m_runs)
        QFile::remove(run.Spool);
    m_runs.clear();
}

int TCupsJobDevice::EndDoc(bool complete)
{
    if (!m_started)
        return complete ? -1 : 0;
    // Cleared first so that the destructor doesn't end the document again. The guard then deletes
    // the spools on each return below, after the jobs have been submitted.
    m_started = false;
    const auto removeSpools = qScopeGuard([this] { RemoveSpools(); });
    if (!EndRun(complete))
        return -1;
    if (!complete)
        return 0;
    int first = 0;
    // Each run gets its own copy of the options, so "media" values don't pile up. The first
    // failure stops the loop; jobs already handed over are not recalled. Without runs the result
    // is 0.
    for (const TRun &run : m_runs) {
        TJobOptions options = m_options;
        options.emplace_back(QByteArrayLiteral("media"), run.Paper.toUtf8());
        QString error;
        const int job = SendJob(run.Spool, options, error);
        if (job <= 0)
            return Fail(
                QStringLiteral("プリンタ %1 に印刷を送れません。\n%2").arg(m_printer, error));
        if (first == 0)
            first = job;
    }
    return first;
}

} // namespace zq
