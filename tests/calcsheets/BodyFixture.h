#pragma once
// A work's five tables of a formula sheet's body on the test database (SQLite, and PostgreSQL
// when the run has a server), with helpers that write rows directly and read them back.
#include "DbTestFixture.h"
#include "PictureBytes.h"
#include "ZqTest.h"
#include "calcsheets/FormulaSheet.h"
#include "database/DesignTables.h"
#include "database/ObjectTables.h"
#include "foundation/SheetKinds.h"
#include "foundation/XMLTag.h"

#include <QBuffer>
#include <QImage>
#include <memory>

namespace zqtest {

using namespace zq;
using namespace zq::calcsheets;

class BodyTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        sheets = Make<TTblSLW>();
        tree = Make<TTblTRW>();
        calc = Make<TTblCLW>();
        figures = Make<TTblFGW>();
        userLists = Make<TTblULW>();
        tables =
            std::make_unique<TBodyTables>(TBodyTables{*sheets, *tree, *calc, *figures, *userLists});
        FreshModel();
    }
    void TearDown() override
    {
        tables.reset();
        for (TMyTbl *t : std::initializer_list<TMyTbl *>{sheets.get(), tree.get(), calc.get(),
                                                         figures.get(), userLists.get()})
            t->Close();
        DbTest::TearDown();
    }
    template <class T> std::unique_ptr<T> Make() { return MakeWorkTable<T>(Db()); }

    static constexpr qint32 kEditedSheet = 50;
    static constexpr qint32 kItemTree = 7;

    void AddTreeRow(qint32 no)
    {
        tree->Append();
        tree->SetInteger(trwTREENO, no);
        tree->SetSmallint(trwTREELEVEL, 4);
        tree->SetInteger(trwPARENTNO, 1);
        tree->SetInteger(trwTREEORDER, no);
        tree->SetInteger(trwRENKEICODE, 0);
        tree->SetInteger(trwDELCOUNT, 0);
        tree->Post();
    }
    // An embedded sheet of Kind under the edited sheet, with its document.
    void AddSheet(qint32 no, int kind, const QString &name, const QString &docText,
                  qint32 delCount = 0)
    {
        sheets->Append();
        sheets->SetInteger(slwSUMLISTNO, no);
        sheets->SetSmallint(slwCONNECTFLAG, 1);
        sheets->SetInteger(slwTREENO, kEditedSheet);
        sheets->SetInteger(slwSUMLISTORDER, 0);
        sheets->SetInteger(slwRENKEICODE, 0);
        sheets->SetInteger(slwDELCOUNT, delCount);
        sheets->SetString(slwSUMLISTKUBN, SheetKindCode(kind));
        sheets->SetString(slwLISTNAME, name);
        TXMLTag doc;
        doc.LoadFromString(docText);
        sheets->SetXML(slwSUMLISTSANSIKI, &doc);
        sheets->Post();
    }
    void AddCalcRow(qint32 no, qint32 sheet, qint32 order, const QString &name, qint32 delCount = 0)
    {
        calc->Append();
        calc->SetInteger(clwCALCLISTNO, no);
        calc->SetInteger(clwSUMLISTNO, sheet);
        calc->SetInteger(clwCALCLISTORDER, order);
        calc->SetInteger(clwRENKEICODE, 0);
        calc->SetInteger(clwDELCOUNT, delCount);
        calc->SetString(clwCALCLISTNAME, name);
        calc->Post();
    }
    // A figure row holding a small bitmap.
    void AddFigure(qint32 no, const QString &name)
    {
        TObjectBytes box;
        box.SetContent(Bitmap(), 2);
        figures->Append();
        figures->SetInteger(fgwFIGRCODE, no);
        figures->SetInteger(fgwDELCOUNT, 0);
        figures->SetString(fgwFIGRNAME, name);
        SaveWorkFigure(*figures, box);
        figures->Post();
    }
    void AddUserList(const QString &name, const QString &content)
    {
        userLists->Append();
        userLists->SetString(1, name);
        userLists->SetInteger(2, 1);
        userLists->SetInteger(3, 0);
        userLists->SetString(5, content);
        userLists->Post();
    }
    static QByteArray Bitmap(QColor color = Qt::red) { return zqtest::BmpBytes(8, 6, color); }

    // One value per row of Table in key order: Field's text, or "<no>:<text>".
    QStringList Column(TMyTbl &table, int keyField, int field)
    {
        QStringList out;
        table.CancelRange();
        table.SelectIndex(0);
        for (table.First(); !table.Eof(); table.Next()) {
            table.ReadRecord();
            out << QStringLiteral("%1:%2")
                       .arg(table.GetInteger(keyField))
                       .arg(table.GetVariant(field).toString());
        }
        return out;
    }

    // A new item with the given body ("%blcalc" and whatever else), of the edited sheet.
    TSbtItem &Item(const QString &bodyXml)
    {
        TSbtItem *item = Model().Items.AddNew();
        item->TreeNo = kItemTree;
        item->Body.LoadFromString(bodyXml);
        return *item;
    }
    // The children of each element of a block as "name=text" joined by ",", the elements joined
    // by " / "; line breaks show as "|".
    static QString Block(TXMLTag &doc, const QString &block = QStringLiteral("%blcalc"))
    {
        TXMLNode *calc = doc.GetNode(doc.FindRoot(), {block});
        QStringList elements;
        for (TXMLNode *e = calc ? calc->FirstChild() : nullptr; e; e = e->NextSibling()) {
            if (!e->IsElement())
                continue;
            QStringList parts;
            for (TXMLNode *c = e->FirstChild(); c; c = c->NextSibling())
                if (c->IsElement())
                    parts << c->Name() + QLatin1Char('=') +
                                 doc.ReadText(c, QString())
                                     .replace(QStringLiteral("\r\n"), QStringLiteral("|"));
            if (parts.isEmpty())
                elements << e->Name() + QLatin1Char('=') + doc.ReadString(e, QString());
            else
                elements << (e->Name() == QLatin1String("line") ? QString()
                                                                : e->Name() + QLatin1Char(':')) +
                                parts.join(QLatin1Char(','));
        }
        return elements.join(QStringLiteral(" / "));
    }
    static QString Lines(TSbtItem &item) { return Block(item.Body); }
    // Reads the item, then stores it as the sheet store does.
    void ReadAndStore(TSbtItem &item)
    {
        Model().ReadSheetBody(item, *tables);
        Store();
    }
    void Store()
    {
        Model().BeginStore();
        for (const auto &item : Model().Items)
            Model().StoreItem(*item, *tables);
        Model().EndStore(*tables);
    }

    std::unique_ptr<TTblSLW> sheets;
    std::unique_ptr<TTblTRW> tree;
    std::unique_ptr<TTblCLW> calc;
    std::unique_ptr<TTblFGW> figures;
    std::unique_ptr<TTblULW> userLists;
    std::unique_ptr<TBodyTables> tables;
    // The sheet's model, and a new one in its place (for cases that start afresh).
    TFormulaSheet &Model() { return *m_model; }
    void FreshModel()
    {
        m_model = std::make_unique<TFormulaSheet>();
        m_model->SheetNo = kEditedSheet;
    }

private:
    std::unique_ptr<TFormulaSheet> m_model;
};

} // namespace zqtest
