// Table-file import into a work: the first byte picks the table, the second the form (even:
// XML, odd: CSV); the rest is the table file. An import either fails with the system's error
// and leaves the table as it was, or what it read is exported and read back unchanged.
#include "FuzzCheck.h"

#include "database/DbAlias.h"
#include "database/MyDb.h"
#include "database/WorkTableFiles.h"
#include "foundation/Cp932.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using namespace zq;

namespace {

const TDBVerList kXml{0x202401, QString(), QString(), QString()};
const TDBVerList kCsv{0x50300, QString(), QString(), QString()};

struct Table
{
    TMyTbl *table;
    const char *code;
    std::function<void(const TDBVerList &, const QString &, QString &)> importFrom;
    std::function<void(const TDBVerList &, const QString &, QString &)> exportTo;
};

struct Work
{
    explicit Work(TMyDb *db)
        : cl(db)
        , sl(db)
        , tl(db)
        , li(db)
    {
        const QString no = QStringLiteral("0001");
        DeclareWorkCLW(cl, no);
        DeclareWorkSLW(sl, no);
        DeclareWorkTLW(tl, no);
        DeclareWorkLIW(li, no);
        for (TDesignWorkTbl *t : {(TDesignWorkTbl *)&cl, (TDesignWorkTbl *)&sl,
                                  (TDesignWorkTbl *)&tl, (TDesignWorkTbl *)&li}) {
            t->CreateWork();
            t->Open();
            t->SelectIndex(0);
        }
        tables = {
            {&cl, "CL", [this](auto &v, auto &p, auto &f) { ImportCLW(cl, nullptr, v, p, f); },
             [this](auto &v, auto &p, auto &f) { ExportCLW(cl, nullptr, v, false, p, f); }},
            {&sl, "SL", [this](auto &v, auto &p, auto &f) { ImportSLW(sl, nullptr, v, p, f); },
             [this](auto &v, auto &p, auto &f) { ExportSLW(sl, nullptr, v, false, p, f); }},
            {&tl, "TL", [this](auto &v, auto &p, auto &f) { ImportTLW(tl, nullptr, v, p, f); },
             [this](auto &v, auto &p, auto &f) { ExportTLW(tl, nullptr, v, false, p, f); }},
            {&li, "LI", [this](auto &v, auto &p, auto &f) { ImportLIW(li, nullptr, v, p, f); },
             [this](auto &v, auto &p, auto &f) { ExportLIW(li, nullptr, v, p, f); }},
        };
    }
    TTblCLW cl;
    TTblSLW sl;
    TTblTLW tl;
    TTblLIW li;
    std::vector<Table> tables;
};

struct Setup
{
    QTemporaryDir dir;
    TMyDb db;
    std::unique_ptr<Work> work;
};
Setup *g_setup = nullptr;

// The CSV form is CP932: a character it lacks is written as 〓 (and the user is told so).
QString AsWritten(const QString &text)
{
    QString out;
    for (const char32_t c : text.toUcs4())
        out += Cp932HasCode(c) || c == U'\n' ? QString::fromUcs4(&c, 1) : QStringLiteral("〓");
    return out;
}

// Every row, every field as text (as the CSV form writes it, when asked), the rows sorted: a
// round trip keeps the rows, not their order where keys tie or the CSV form changed a text.
QString Rows(TMyTbl &t, bool asWritten = false)
{
    QStringList rows;
    for (t.First(); !t.Eof(); t.Next()) {
        QString row;
        for (int i = 0; i < t.FieldCount(); ++i) {
            const QVariant v = t.GetVariant(i);
            row += v.typeId() == QMetaType::QByteArray
                       ? QString::fromLatin1(v.toByteArray().toBase64())
                       : v.toString();
            row += QLatin1Char('|');
        }
        rows << (asWritten ? AsWritten(row) : row);
    }
    rows.sort();
    return rows.join(QChar(0x1E)); // no text of a table holds it
}

// Whether a field of an index holds a character CP932 lacks in some row.
bool KeyLacksCp932(TMyTbl &t)
{
    for (t.First(); !t.Eof(); t.Next())
        for (const TMyIdxItem &ix : t.Indexes())
            for (const QString &name : ix.FieldList())
                if (!Cp932CanEncode(t.GetVariant(t.IndexOfField(name)).toString()))
                    return true;
    return false;
}

// One row that fills only the required fields: what a failed import must leave.
void Reset(TMyTbl &t)
{
    g_setup->db.Run(QStringLiteral("DELETE FROM ") + t.TableName());
    t.Append();
    for (int i = 0; i < t.FieldCount(); ++i) {
        const TMyFldItem &f = t.Fields()[size_t(i)];
        if (!f.Required)
            continue;
        if (f.DataType == ftString)
            t.SetString(i, QStringLiteral("Z"));
        else
            t.SetInteger(i, 999);
    }
    t.Post();
}

bool Import(const Table &t, const TDBVerList &v, const QString &folder)
{
    QString file;
    try {
        t.importFrom(v, folder, file);
        return true;
    } catch (const EZQError &) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    static zqfuzz::SilentMessages silent;
    SetMessageService(&silent);
    g_setup = new Setup;
    TDbAlias alias;
    alias.Name = QStringLiteral("ZQFUZZ");
    alias.Type = kDriverSQLite;
    alias.Path = g_setup->dir.path();
    alias.Database = QStringLiteral("fuzz.db");
    AddSessionAlias(alias);
    g_setup->db.Connect(alias.Name, QString(), QString(), QString(), false);
    g_setup->work = std::make_unique<Work>(&g_setup->db);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    Work &w = *g_setup->work;
    const Table &t = w.tables[data[0] % w.tables.size()];
    const bool csv = data[1] % 2;
    const TDBVerList &v = csv ? kCsv : kXml;
    const QString in = g_setup->dir.path() + QStringLiteral("/in/");
    const QString out = g_setup->dir.path() + QStringLiteral("/out/");
    QDir(in).removeRecursively();
    QDir(out).removeRecursively();
    QDir().mkpath(in);
    QDir().mkpath(out);
    QFile file(in + QLatin1String(t.code) +
               (csv ? QStringLiteral("W.CSV") : QStringLiteral("W.XML")));
    FUZZ_CHECK(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char *>(data + 2), qint64(size - 2));
    file.close();

    Reset(*t.table);
    t.table->SelectIndex(0);
    const QString before = Rows(*t.table);
    if (!Import(t, v, in)) {
        FUZZ_CHECK_SAME(Rows(*t.table), before);
        return 0;
    }
    const QString imported = Rows(*t.table, csv);
    QString written;
    try {
        t.exportTo(v, out, written);
    } catch (const EZQError &) {
        // Only the CSV form refuses, and only keys it could not write.
        FUZZ_CHECK(csv && KeyLacksCp932(*t.table));
        return 0;
    }
    FUZZ_CHECK(Import(t, v, out));
    FUZZ_CHECK_SAME(Rows(*t.table), imported);
    return 0;
}
