#pragma once
// Where printed pages go: a document of pages, each on the paper and orientation of its form.
// The built-in PDF printer writes the file the user chose, through a temporary file beside it
// that replaces it only when the document is complete; a CUPS printer gets the same PDF as one
// job. A document that is discarded leaves nothing behind.
#include "output/PageForms.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

class QPainter;
class QPdfWriter;
class QSaveFile;

namespace zq {

class IPrnDevice
{
public:
    virtual ~IPrnDevice() = default;
    // Starts the document; 0 or a job number on success, negative on failure (ErrorText).
    virtual int BeginDoc(const QString &title) = 0;
    // A new page on the form's paper: the painter to draw it with, null on failure.
    virtual QPainter *BeginPage(const TCrPageForm &form) = 0;
    virtual void EndPage() = 0;
    // Completes the document (or, without Complete, discards it); 0 or a job number on
    // success, negative on failure. A document without pages completes as nothing.
    virtual int EndDoc(bool complete) = 0;
    // Why the last step failed, naming the file or the printer.
    virtual QString ErrorText() const = 0;
    virtual int PageCount() const = 0;
};

// The pages as a PDF file.
class TPdfFileDevice : public IPrnDevice
{
public:
    explicit TPdfFileDevice(QString fileName);
    ~TPdfFileDevice() override;

    int BeginDoc(const QString &title) override;
    QPainter *BeginPage(const TCrPageForm &form) override;
    void EndPage() override {}
    int EndDoc(bool complete) override;
    QString ErrorText() const override { return m_error; }
    int PageCount() const override { return m_pages; }

    const QString &FileName() const { return m_fileName; }

private:
    int Fail(const QString &text);

    QString m_fileName;
    QString m_title;
    QString m_error;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    int m_pages = 0;
};

// Job options: name and value pairs as CUPS takes them.
using TJobOptions = std::vector<std::pair<QByteArray, QByteArray>>;

// The pages as jobs on a CUPS printer: written as PDF files into the work folder and handed to
// the printer when the document is complete. A printer takes one paper per job, so each run of
// pages on one paper goes as a job of its own asking for that paper, the runs in page order.
class TCupsJobDevice : public IPrnDevice
{
public:
    TCupsJobDevice(QString printer, TJobOptions options);
    ~TCupsJobDevice() override;

    int BeginDoc(const QString &title) override;
    QPainter *BeginPage(const TCrPageForm &form) override;
    void EndPage() override {}
    // The first job's number once every run was handed over.
    int EndDoc(bool complete) override;
    QString ErrorText() const override { return m_error; }
    int PageCount() const override { return m_pages; }

protected:
    // Why the printer takes no job now; empty when it does.
    virtual QString Refusal();
    // Hands one run to the printer: its job number, or 0 or below with the reason in Error.
    virtual int SendJob(const QString &spool, const TJobOptions &options, QString &error);

private:
    struct TRun
    {
        QString Paper; // the paper's name as CUPS takes it, such as "A3"
        QString Spool;
    };

    int Fail(const QString &text);
    bool StartRun(const QString &paper);
    bool EndRun(bool complete);
    void RemoveSpools();

    QString m_printer;
    TJobOptions m_options;
    QString m_title;
    QString m_error;
    std::vector<TRun> m_runs;
    std::unique_ptr<TPdfFileDevice> m_pdf; // the run being drawn, the last of m_runs
    bool m_started = false;
    int m_pages = 0;
};

} // namespace zq
