/*
 * Turns chosen files into jobs of a department. RegisterFiles picks the path by file extension: a
 * design file is read straight into the work tables of the tool user, while an estimate file is
 * first parsed into a document and then built into such tables. Both paths end in
 * RegisterWorkAsJob, which reads the tables back as a case model and hands it to the registry. The
 * registry is changed in memory only; storing it is a separate call to its Save. Problems gather
 * in Log until AppendResultLog writes them out.
 */
#include "casedata/CaseRegistrationRun.h"

#include "casedata/CaseModel.h"
#include "casedata/CaseRegistry.h"
#include "casedata/DesignFromEstimate.h"
#include "casedata/EstimateDoc.h"
#include "casedata/InputDataList.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/RowBuffers.h"
#include "foundation/Clock.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageService.h"
#include "foundation/ZQResource.h"
#include "mainwindow/DesignFileIO.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringEncoder>
#include <cmath>

namespace zq {

namespace {

QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString NotFoundText(const QString &fileName)
{
    return U("ファイルが見つかりません。\r\n[%1]").arg(fileName);
}

// The design-file reader without a window: no progress, no tree.
class TQuietFileHost : public IDesignFileHost
{
public:
    void SetProgressMaximum(int) override {}
    void ProgressStep() override {}
    IDesignTreeView &TreeView() override
    {
        // A reader that asks for the tree fails with EZQError, which RegisterFiles reports like
        // any other fault of the file.
        throw EZQError(U("設計書の読み込みにツリーはありません。"));
    }
    // Answers yes in place of the user, so that a run over many files does not stop at a question.
    std::optional<bool> AskUnitSheetsAsPriceSheets() override { return true; }
};

// The work tables of one registered file, dropped again on every way out.
class TToolTables
{
public:
    TToolTables(TDbZQ &db, const QString &workNo)
        : m_db(db)
        , Tool(&db)
    {
        Tool.SetWorkNo(workNo);
    }
    ~TToolTables()
    {
        // An exception must not leave a destructor, least of all while another one is already
        // unwinding, so a failed drop is only logged.
        try {
            m_db.DropWorkSet(Tool, Tool.GetWorkNo());
            m_db.SchemaChanged();
        } catch (...) {
            LogCurrentError("dropping the tables of a registered file");
        }
    }
    TToolTables(const TToolTables &) = delete;
    TToolTables &operator=(const TToolTables &) = delete;

private:
    TDbZQ &m_db;

public:
    TDbTblTool Tool;
};

} // namespace

TCaseRegistrationRun::TCaseRegistrationRun(TDbZQ &db, TCaseRegistry &registry, ICaseRunHost &host)
    : m_db(db)
    , m_registry(registry)
    , m_host(host)
{
}

void TCaseRegistrationRun::AddLog(const QString &text)
{
    // The two-argument arg() replaces both places in one pass, so a "%1" inside text, from a file
    // name for instance, stays as it is.
    Log << QStringLiteral("[%1] %2").arg(Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                         text);
}

void TCaseRegistrationRun::Problem(const QString &text)
{
    AddLog(text);
    if (!Batch)
        Messages().Show(MsgKind::Warning, MsgCaption(MsgKind::Warning), text, MsgButtons::Ok,
                        MsgAnswer::Ok);
}

int TCaseRegistrationRun::RegisterFiles(const QStringList &files)
{
    int registered = 0;
    int shown = -1;
    for (int k = 1; k <= files.size(); ++k) {
        const QString &file = files[k - 1];
        // The percentage counts the file about to be read: with 3 files the bar shows 33, 66 and
        // 100, the last one before the third file is opened. Starting shown at -1 makes sure that
        // even a first value of 0 is sent; after that the host is called only when the whole
        // number changes.
        const int percent = int(std::trunc(Extended(k) / Extended(files.size()) * 100));
        if (percent != shown) {
            shown = percent;
            m_host.SetProgress(percent);
        }
        if (!QFileInfo::exists(file)) {
            Problem(NotFoundText(file));
            continue;
        }
        m_host.SetStatusText(U("読み込み中[%1]").arg(file));
        const QString ext = QFileInfo(file).suffix().toLower();
        // An EZQError ends only the file at hand and the loop goes on with the next. Other
        // exceptions leave the run.
        try {
            bool done = false;
            if (ext == u"zqd")
                done = RegisterDesignFile(file);
            else if (ext == u"csv" || ext == u"xls" || ext == u"xlsx")
                done = RegisterEstimateFile(file);
            else
                continue;
            if (done)
                ++registered;
        } catch (const EZQError &e) {
            QString text = U("ファイル読み込み時にエラーが発生しました。\r\n") + e.Message();
            // Many messages already name the file; the path is added only when it is absent from
            // the text.
            if (!e.Message().contains(file))
                text += QStringLiteral("\r\n[%1]").arg(file);
            Problem(text);
        }
    }
    return registered;
}

QString TCaseRegistrationRun::ToolWorkNo()
{
    // Takes the work number from an existing record of the tool user and registers a new record
    // only when there is none. The inner block closes the table before AddWork is called on the
    // same object.
    TTblCTD control(&m_db);
    {
        control.Open();
        const auto close = qScopeGuard([&] { control.Close(); });
        if (control.FindUserWork(kCaseToolUser)) {
            control.ReadRecord();
            return control.GetString(TTblCTD::fWorkId);
        }
    }
    control.AddWork(kCaseToolUser, 1, QString());
    return control.GetString(TTblCTD::fWorkId);
}

void TCaseRegistrationRun::RemoveToolWork()
{
    TTblCTD control(&m_db);
    control.RemoveWork(kCaseToolUser);
}

bool TCaseRegistrationRun::RegisterDesignFile(const QString &fileName)
{
    if (!Department)
        return false;
    // Declared before tables, so it runs after the destructor of tables: the work tables are
    // dropped first, then the control record that holds their number is removed.
    const auto removeWork = qScopeGuard([&] {
        try {
            RemoveToolWork();
        } catch (...) {
            LogCurrentError("removing the registration's work");
        }
    });
    TToolTables tables(m_db, ToolWorkNo());
    try {
        TQuietFileHost host;
        TDesignFileIO(m_db, host).ReadIntoWork(fileName, tables.Tool.GetWorkNo());
    } catch (const EZQError &e) {
        // The file's own fault: the message names the file already.
        if (Batch) {
            AddLog(e.Message());
            return false;
        }
        AddLog(e.Message());
        throw;
    }
    TDbTblTool &tool = tables.Tool;
    // These handles are declared after tables and so are destroyed before its destructor drops the
    // work set they stand on.
    TPooledTable<TTblATW> atw(tool, std::nullopt, true);
    TPooledTable<TTblTRW> trw(tool, std::nullopt, true);
    TPooledTable<TTblSLW> slw(tool, std::nullopt, true);
    TPooledTable<TTblTLW> tlw(tool, std::nullopt, true);
    return RegisterWorkAsJob(fileName, tool, *atw, *trw, *slw, *tlw);
}

bool TCaseRegistrationRun::RegisterEstimateFile(const QString &fileName)
{
    if (!Department)
        return false;
    // The content decides between the two readers: kind 1 is the CSV form, kind 2 the input data
    // list, and a file of neither kind returns false without a log line. Parsing is finished
    // before the work set is created, so a file that cannot be read leaves no tables behind.
    const int kind = GetEstimateFileKind(fileName);
    TXMLTag doc;
    if (kind == 1)
        ReadEstimateCSV(fileName, doc);
    else if (kind == 2)
        ReadInputDataList(fileName, doc);
    else
        return false;
    TMemATW attributes;
    FillProjectAttributes(fileName, doc, attributes);
    const QString workNo = ToolWorkNo();
    m_db.CreateWorkSet(workNo);
    m_db.SchemaChanged();
    TToolTables tables(m_db, workNo);
    TDbTblTool &tool = tables.Tool;
    TPooledTable<TTblATW> atw(tool, std::nullopt, true);
    TPooledTable<TTblTRW> trw(tool, std::nullopt, true);
    TPooledTable<TTblSLW> slw(tool, std::nullopt, true);
    TPooledTable<TTblCLW> clw(tool, std::nullopt, true);
    TPooledTable<TTblTLW> tlw(tool, std::nullopt, true);
    for (TMyTbl *t : std::initializer_list<TMyTbl *>{&*atw, &*trw, &*clw, &*tlw})
        t->SelectIndex(0);
    slw->SelectIndex(1);
    {
        // The design is committed before RegisterWorkAsJob reads it back from the tables; an
        // exception in the builder skips Commit.
        TMyTransaction tx(m_db);
        BuildDesignFromEstimate(m_db, doc, tool, kind == 1, *tlw, *clw, *trw, *atw, attributes);
        tx.Commit();
    }
    return RegisterWorkAsJob(fileName, tool, *atw, *trw, *slw, *tlw);
}

bool TCaseRegistrationRun::RegisterWorkAsJob(const QString &fileName, TDbTblTool &tool,
                                             TTblATW &atw, TTblTRW &trw, TTblSLW &slw, TTblTLW &tlw)
{
    if (!Department)
        return false;
    // The model lives only for this call, so the registry has to copy whatever it keeps. A
    // returned text means that the case was refused; it is reported and the file is not counted.
    TJAT_WorkItem work;
    LoadCaseWork(tool, atw, trw, slw, tlw, work);
    if (const std::optional<QString> problem =
            m_registry.RegisterWorkAsJob(*Department, work, fileName)) {
        Problem(*problem);
        return false;
    }
    return true;
}

QString TCaseRegistrationRun::ResultLogFileName()
{
    const QFileInfo program(ProgramFilePath());
    // completeBaseName cuts only the last suffix: "tool.v2.exe" gives "tool.v2[処理結果].log".
    return program.path() + QLatin1Char('/') + program.completeBaseName() + U("[処理結果].log");
}

void WriteResultLog(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    const QString name = TCaseRegistrationRun::ResultLogFileName();
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw EZQError(
            U("処理結果ファイルに書き込めません。\r\n[%1]\r\n%2").arg(name, file.errorString()));
    // The log is kept in the Japanese Windows code page. The file is opened without text
    // translation, so the CR LF pairs are put in here.
    QStringEncoder encoder("windows-31j");
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += encoder.encode(line + QStringLiteral("\r\n"));
    if (file.write(bytes) != bytes.size())
        throw EZQError(
            U("処理結果ファイルに書き込めません。\r\n[%1]\r\n%2").arg(name, file.errorString()));
}

} // namespace zq
