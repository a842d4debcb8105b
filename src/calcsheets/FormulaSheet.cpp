/*
 * Turns the body of a 細別 item into rows and objects and writes them back together with their
 * database rows. Reading goes line by line: ReadLine picks the reader for the kind, which makes an
 * object, fills its record and appends the row. The records of the current lines stand in CalcList
 * and FigrList, those of the old block in CalcList2 and FigrList2. A store runs BeginStore, then
 * StoreItem and StoreSketch for what the sheet holds, then EndStore, which deletes the database
 * rows of each record that was not marked as written in between.
 */
#include "calcsheets/FormulaSheet.h"

#include "calcsheets/BodyLines.h"
#include "calcsheets/CalcBlock.h"
#include "calcsheets/Payloads.h"
#include "database/DbTblTool.h"
#include "database/MasterTables.h"
#include "database/ObjectTables.h"
#include "formula/CalcOrder.h"
#include "formula/RPZQ.h"
#include "foundation/LibCSV.h"
#include "foundation/SheetKinds.h"

namespace zq::calcsheets {

namespace {

const QString kClnBlock = QStringLiteral("%blcln");
const QString kFrnam = QStringLiteral("%frnam");
enum { ulwLISTNAME = 1, ulwLISTCONT = 5 };

TXMLNode *ClnBlock(TXMLTag &doc)
{
    return doc.GetNode(doc.FindRoot(), {kClnBlock});
}

// The next free key of the table's first field (its key index).
qint32 NewKey(TMyTbl &table, int field)
{
    table.CancelRange();
    table.SelectIndex(0);
    return table.NewIntegerKey(field);
}

// XML text, or the older tag text, into Doc; false when it does not read.
bool LoadDocumentText(const QString &text, TXMLTag &doc)
{
    // A text that does not read becomes false instead of an exception, and each caller has its own
    // fallback: LinkFreeForm keeps the stored document, ReconnectFreeForm goes on with an empty
    // one.
    try {
        if (text.trimmed().startsWith(QLatin1Char('<')))
            doc.LoadFromString(text);
        else
            doc.SetTagText(text);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// The embedded sheet's document, in its sheet row (one made when the buffer has none).
TXMLTag &SheetDocument(TCalcItem &calc)
{
    if (calc.SheetRow.Count() == 0)
        calc.SheetRow.AddRow();
    return *calc.SheetRow.GetXML(slwSUMLISTSANSIKI);
}

// Calls Visit(table) on each row of Table whose SUMLISTNO (index 1) is No.
template <class F> void ForEachSheetRow(TTblCLW &table, qint32 no, F &&visit)
{
    // Visit returns true when it has deleted the row: the cursor then stands on the following one
    // already, and Next would skip it. Visit must not search or set a range in the same table,
    // which would break the walk.
    table.SelectIndex(1);
    table.SetRange({no}, {no});
    for (table.First(); !table.Eof();) {
        table.ReadRecord();
        if (!visit(table))
            table.Next();
    }
    table.CancelRange();
}

} // namespace

// ------------------------------------------------------------------ tables

bool FindByKey(TMyTbl &table, const QVariant &key)
{
    // Any range is dropped and the key index selected first, whatever the last user of the table
    // left. On success the table stays on the found row, and callers count on that when they copy,
    // edit or delete it next.
    table.CancelRange();
    table.SelectIndex(0);
    if (!table.FindKey({key}))
        return false;
    table.ReadRecord();
    return true;
}

// Borrows the five work tables until the destructor gives them back, so a reference to them must
// not be used after the lease has ended.
TBodyTablesLease::TBodyTablesLease(TDbTblTool &tool)
    : m_tool(tool)
    , m_tables{*tool.GetWorkTable<TTblSLW>(true), *tool.GetWorkTable<TTblTRW>(true),
               *tool.GetWorkTable<TTblCLW>(true), *tool.GetWorkTable<TTblFGW>(true),
               *tool.GetWorkTable<TTblULW>(true)}
{
}

TBodyTablesLease::~TBodyTablesLease()
{
    for (TMyTbl *t :
         std::initializer_list<TMyTbl *>{&m_tables.Sheets, &m_tables.Tree, &m_tables.Calc,
                                         &m_tables.Figures, &m_tables.UserLists})
        m_tool.ReleaseTable(t);
}

// ------------------------------------------------------------------ objects

TFormulaSheet::TFormulaSheet()
    : SharedObjects(nullptr, 1)
{
}

TFormulaSheet::~TFormulaSheet()
{
    // Rows and objects point at the records of the lists below them.
    Items.Clear();
    SharedObjects.Clear();
}

TObjList &TFormulaSheet::ObjectsOf(TSbtItem &item)
{
    // ListMode is handed over only when the list is made, so it has to be set before the item gets
    // its first object.
    if (!item.Objects)
        item.Objects = std::make_unique<TObjList>(&item, ListMode);
    return *item.Objects;
}

TObjItem *TFormulaSheet::NewObject(TSbtItem &item, int kind, bool old)
{
    // Old objects go into SharedObjects and the second pair of lists, which BeginStore and
    // EndStore do not walk; thus a store does not delete the rows behind the old block. The object
    // only points at its record, the list holds it.
    TObjItem *obj =
        old ? SharedObjects.AddObject(kind, false) : ObjectsOf(item).AddObject(kind, true);
    if (!obj)
        return nullptr;
    if (kind == rkSheet)
        obj->Calc = (old ? CalcList2 : CalcList).AddNew();
    else if (IsFigureKind(kind))
        obj->Figure = (old ? FigrList2 : FigrList).AddNew();
    return obj;
}

TObjItem *TFormulaSheet::AddRowObject(TSbtItem &item, int kind)
{
    return NewObject(item, kind, false);
}

void TFormulaSheet::Shown(TObjItem &object)
{
    if (Observer)
        Observer->ObjectShown(object);
}

// A detached sheet is incomplete in any case. A free-form sheet is judged by LsNam, which
// LinkFreeForm clears when the list entry is gone; the others by the bit of value 4 in LsMrk: 6
// gives the error, 3 gives 0.
qint32 TFormulaSheet::EmbeddedSheetResult(const TCalcItem &item)
{
    if (item.Detached)
        return kIncompleteSheetError;
    if (item.IsFolderFreeForm())
        return item.Sheet.LsNam.isEmpty() ? kIncompleteSheetError : 0;
    return (item.Sheet.LsMrk & 4) != 0 ? kIncompleteSheetError : 0;
}

// ------------------------------------------------------------------ reading

void TFormulaSheet::ReadSheetBody(TSbtItem &item, TBodyTables &tables)
{
    // Called for its effect: the item has an object list afterwards even when its body has no
    // lines.
    ObjectsOf(item);
    item.Rows.Clear();
    item.OldRows.Clear();
    TXMLNode *root = item.Body.ForceRoot();
    // Lines are gathered first: reading an object may not change the body, but the list is
    // what the loop walks either way.
    for (TXMLNode *line : BlockLines(item.Body, item.Body.GetNode(root, {kCalcBlock})))
        ReadLine(item, tables, line, false);
    for (TXMLNode *line : BlockLines(item.Body, item.Body.GetNode(root, {kOldCalcBlock})))
        ReadLine(item, tables, line, true);
    // Has to follow the lines, since reading them enters names: 0 for names used by formulas,
    // drawings and live sheets, 1 for the links of a sheet that is no longer live. An item whose
    // own answer name has an entry other than 0 loses that name.
    if (Answers) {
        const QString answer = item.Answer.trimmed();
        if (!answer.isEmpty() && Answers->GetAnswer(answer, CaseSensitive) != 0)
            item.Answer.clear();
    }
    // From here on the rows count as the item's content: StoreItem does not read the body again,
    // and WriteItemPayload writes the rows directly.
    item.RowsRead = true;
}

void TFormulaSheet::ReadLine(TSbtItem &item, TBodyTables &tables, TXMLNode *line, bool old)
{
    const TXMLTag &body = item.Body;
    const int kind = LineKind(body, line);
    TRowList &rows = old ? item.OldRows : item.Rows;
    if (kind == rkFormula) {
        TRowItem *row = rows.AddRow(rkFormula);
        row->Lines = SplitFormulaText(body.ReadText(line, QStringLiteral("%txt")));
        row->DspLines = SplitFormulaText(body.ReadText(line, QStringLiteral("%dsp")));
        if (Answers)
            EnterRowNames(*row);
    } else if (kind == rkSheet) {
        ReadSheetLine(item, tables, line, old);
    } else if (IsDrawingKind(kind)) {
        ReadDrawingLine(item, tables, line, kind, old);
    } else if (kind == rkPageBreak) {
        if (TObjItem *obj = NewObject(item, rkPageBreak, old)) {
            rows.AddRow(rkPageBreak)->Object = obj;
            if (!old)
                Shown(*obj);
        }
    }
}

void TFormulaSheet::ReadPastedObject(TSbtItem &item, TObjItem &object, TXMLNode *line)
{
    if (IsFigureKind(object.Kind) && item.Body.ReadStream(line, QStringLiteral("OLEBIN")))
        ReadOleFigure(item.Body, line, object.Container());
    ReadObjItem(object, item.Body, line, CaseSensitive);
    item.Rows.AddRow(object.Kind)->Object = &object;
    // Comes last, so the observer gets an object that is filled and already stands in a row.
    Shown(object);
}

void TFormulaSheet::ReadSheetLine(TSbtItem &item, TBodyTables &tables, TXMLNode *line, bool old)
{
    const TXMLTag &body = item.Body;
    if (!old && HasObjItem(body, line)) {
        // A pasted sheet travels with its content; nothing of this design is looked up.
        if (TObjItem *obj = NewObject(item, rkSheet, false))
            ReadPastedObject(item, *obj, line);
        return;
    }
    const qint32 no = body.ReadInteger(line, QStringLiteral("%cln"), 0);
    const bool found = FindByKey(tables.Sheets, no);
    // Live means that the sheet row exists, is not marked deleted, and the item's tree row exists.
    // The tests also place both tables: the copies into SheetRow and TreeRows below take the rows
    // found here, so no other search in these two tables may come between.
    const bool live =
        found && tables.Sheets.GetInteger(slwDELCOUNT) == 0 && FindByKey(tables.Tree, item.TreeNo);
    if (!live && found && Answers && !old) {
        TXMLTag &doc = *tables.Sheets.GetXML(slwSUMLISTSANSIKI);
        TLnkCellList links;
        ReadCalcLinks(links, doc, ClnBlock(doc));
        EnterLinkNames(links, 1);
    }
    // An old line whose sheet is not live is dropped without a row; a current one goes on and
    // becomes a detached row.
    if (!live && old)
        return;
    TObjItem *obj = NewObject(item, rkSheet, old);
    if (!obj)
        return;
    (old ? item.OldRows : item.Rows).AddRow(rkSheet)->Object = obj;
    TCalcItem &calc = *obj->Calc;
    if (found) {
        calc.SheetRow.AddRow();
        tables.Sheets.CopyToMem(calc.SheetRow);
        SetLsObjFromSheetRow(calc, calc.Sheet);
    }
    if (!live) {
        // The line keeps its place and number: written back as it stood, reported incomplete.
        calc.Detached = true;
        calc.DetachedNo = no;
        calc.Sheet.LsNo = no;
        calc.Sheet.LsMrk |= 4;
        Shown(*obj);
        return;
    }
    calc.TreeRows.AddRow();
    tables.Tree.CopyToMem(calc.TreeRows);
    // Rows marked deleted stay out of the buffer, so StoreCalcItem neither rewrites nor deletes
    // them.
    if (!old)
        ForEachSheetRow(tables.Calc, no, [&](TTblCLW &row) {
            if (row.GetInteger(clwDELCOUNT) == 0) {
                calc.CalcRows.AddRow();
                row.CopyToMem(calc.CalcRows);
            }
            return false;
        });
    if (calc.IsFolderFreeForm())
        LinkFreeForm(calc, tables);
    if (old)
        return;
    // Fetched after LinkFreeForm, which may have replaced the document by that of the list entry;
    // the block read here must be the linked one.
    TXMLTag &doc = SheetDocument(calc);
    ReadCalcBlock(calc, doc, ClnBlock(doc), CaseSensitive);
    if (Answers)
        EnterLinkNames(calc.Links, 0);
    Shown(*obj);
}

void TFormulaSheet::LinkFreeForm(TCalcItem &calc, TBodyTables &tables)
{
    TXMLTag &doc = SheetDocument(calc);
    // Three outcomes: without a link name the document is emptied to its root; with a name that
    // the user list has, the entry's text replaces the document; with a name it lacks, only LsNam
    // is cleared. The name is the first field of a CSV text, so a name with a comma in it comes
    // back whole.
    const std::optional<QString> frnam = doc.GetNodeText(ClnBlock(doc), kFrnam);
    if (!frnam) {
        doc.NewDocument();
        doc.ForceRoot();
        return;
    }
    TCSVList fields;
    fields.SetCSVText(*frnam);
    const QString name = fields.value(0);
    calc.Sheet.LsUserLDef = true;
    calc.Sheet.LsUserLNam = name;
    QString text;
    if (FindFreeFormText(tables, name, text)) {
        calc.Sheet.LsNam = name;
        // An entry whose text does not read leaves the stored copy in place.
        TXMLTag entry;
        if (LoadDocumentText(text, entry))
            doc.CopyFrom(entry);
        doc.ForceRoot();
    } else {
        // The entry is gone: the sheet keeps its stored document (and so its link name), so
        // the next store writes back what it held, not an empty sheet.
        calc.Sheet.LsNam.clear();
    }
}

void TFormulaSheet::ReconnectFreeForm(TCalcItem &calc, const QString &name, const QString &content)
{
    calc.Sheet.LsUserLDef = true;
    calc.Sheet.LsUserLNam = name;
    calc.Sheet.LsNam = name;
    TXMLTag entry;
    if (!LoadDocumentText(content, entry))
        entry.NewDocument();
    TXMLTag &doc = SheetDocument(calc);
    TXMLNode *root = doc.ForceRoot();
    // Only the block is exchanged, the rest of the sheet's document stays, unlike in LinkFreeForm.
    // The old block goes first, or the lookup could still find it. Content that does not read, or
    // has no block, leaves the sheet without one.
    doc.DeleteNode(root, {kClnBlock});
    if (TXMLNode *block = ClnBlock(entry))
        doc.CopyNode(root, block);
    ReadCalcBlock(calc, doc, ClnBlock(doc), CaseSensitive);
}

bool TFormulaSheet::FindFreeFormText(TBodyTables &tables, const QString &name, QString &text)
{
    if (!FindByKey(tables.UserLists, name))
        return false;
    text = tables.UserLists.GetString(ulwLISTCONT);
    return true;
}

void TFormulaSheet::ReadDrawingLine(TSbtItem &item, TBodyTables &tables, TXMLNode *line, int kind,
                                    bool old)
{
    const TXMLTag &body = item.Body;
    TObjItem *obj = NewObject(item, kind, old);
    if (!obj)
        return;
    if (!old && HasObjItem(body, line)) {
        ReadPastedObject(item, *obj, line);
        return;
    }
    (old ? item.OldRows : item.Rows).AddRow(kind)->Object = obj;
    TFigrObj &figure = *obj->Figure;
    const qint32 no = body.ReadInteger(line, QStringLiteral("%fig"), 0);
    // An old drawing takes over just the number and the tags; its picture is not loaded. A current
    // one gets the number only when the figure row exists, so a lost figure leaves an empty object
    // in its place and the row is kept.
    if (old) {
        figure.FigNo = no;
    } else if (no > 0 && FindByKey(tables.Figures, no)) {
        LoadWorkFigure(tables.Figures, obj->Container());
        figure.FigNo = no;
    }
    ReadFigureTags(body, line, figure);
    if (old)
        return;
    ReadFigureLinks(figure, body, line);
    Shown(*obj);
    if (Answers)
        EnterLinkNames(figure.Links, 0);
}

void TFormulaSheet::EnterRowNames(TRowItem &row)
{
    TRPZQ engine;
    // The result of the calculation is not used: the run is there for MarkSkipped, which needs the
    // compiled form. When the formula does not tokenize or compile, the names among the tokens
    // that were found are entered all the same.
    if (engine.Tokenize(row.Lines, row.Tokens, CaseSensitive) > 0 &&
        engine.Compile(row.Tokens, row.Compiled) == 0) {
        Extended result = 0;
        engine.Calculate(row.Tokens, row.Compiled, result);
        engine.MarkSkipped(row.Tokens, row.Compiled);
    }
    for (int i = 0; i < row.Tokens.Count(); ++i) {
        const TRPItem *t = row.Tokens.GetItem(i);
        if (t->Kind() == RPKind::Name)
            Answers->SetAnswer(t->Text().isEmpty() ? t->Name() : t->Text(), CaseSensitive, 0);
    }
}

void TFormulaSheet::EnterLinkNames(const TLnkCellList &links, quint8 value)
{
    for (const auto &link : links)
        Answers->SetAnswer(link->Name, CaseSensitive, value);
}

// ------------------------------------------------------------------ storing

void TFormulaSheet::WriteSheetBody(TSbtItem &item, TBodyTables &tables)
{
    // Appends to the block, so StoreItem has to remove the former lines first. The Written marks
    // set here keep EndStore from deleting the records. A detached sheet writes its old number and
    // touches no table. Page breaks are written but not counted in WrittenRows, and a sheet or
    // drawing row without its record writes no line.
    TXMLTag &body = item.Body;
    TXMLNode *calc = body.ForceNode(body.ForceRoot(), {kCalcBlock});
    item.WrittenRows = 0;
    for (const auto &row : item.Rows) {
        TObjItem *obj = row->Object;
        if (row->Kind == rkFormula) {
            ++item.WrittenRows;
            AddFormulaLine(body, calc, *row);
        } else if (row->Kind == rkSheet && obj && obj->Calc) {
            ++item.WrittenRows;
            TCalcItem &c = *obj->Calc;
            c.Written = true;
            TXMLNode *line = body.AddNode(calc, {kLine});
            WriteSheetLineTail(body, line, c.Detached ? c.DetachedNo : StoreCalcItem(c, tables));
        } else if (IsDrawingKind(row->Kind) && obj && obj->Figure) {
            ++item.WrittenRows;
            obj->Figure->Written = true;
            StoreFigure(*obj, tables, body, body.AddNode(calc, {kLine}));
        } else if (row->Kind == rkPageBreak) {
            AddPageBreakLine(body, calc);
        }
    }
}

qint32 TFormulaSheet::StoreCalcItem(TCalcItem &c, TBodyTables &tables)
{
    TXMLTag &doc = SheetDocument(c);
    TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {kClnBlock});
    // Emptied first, so nothing of the former content survives. A free-form sheet stores only its
    // link name here, not its calculation; LinkFreeForm fetches that from the user list at the
    // next reading.
    doc.ClearNode(block);
    if (c.IsFolderFreeForm()) {
        TCSVList name;
        name << c.Sheet.LsUserLNam;
        doc.WriteString(block, name.GetCSVText(), kFrnam);
    } else {
        WriteCalcBlock(c, doc, block);
    }
    TMemSLW &row = c.SheetRow;
    row.SetInteger(slwTREENO, SheetNo);
    // A number that is still in the table updates that row (mode 2); 0 or a number no longer there
    // gets a fresh key and a new row (mode 1). The sheet is stored before its calculation rows
    // because they carry its number.
    qint32 no = row.GetInteger(slwSUMLISTNO);
    if (no > 0 && FindByKey(tables.Sheets, no)) {
        tables.Sheets.CopyFromMem(row, 2);
    } else {
        no = NewKey(tables.Sheets, slwSUMLISTNO);
        row.SetInteger(slwSUMLISTNO, no);
        tables.Sheets.CopyFromMem(row, 1);
    }
    c.Sheet.LsNo = no;
    TTblCLW &rows = tables.Calc;
    for (int i = 0; i < c.CalcRows.Count(); ++i) {
        c.CalcRows.SetRow(i);
        qint32 rowNo = c.CalcRows.GetInteger(clwCALCLISTNO);
        const bool exists = rowNo > 0 && FindByKey(rows, rowNo);
        // A row marked deleted in the buffer is deleted from the table if it is there, and is
        // otherwise passed over without using up a key.
        if (c.CalcRows.GetInteger(clwDELCOUNT) != 0) {
            if (exists)
                rows.Delete();
            continue;
        }
        c.CalcRows.SetInteger(clwSUMLISTNO, no);
        if (exists) {
            rows.CopyFromMem(c.CalcRows, 2);
        } else {
            rowNo = NewKey(rows, clwCALCLISTNO);
            c.CalcRows.SetInteger(clwCALCLISTNO, rowNo);
            rows.CopyFromMem(c.CalcRows, 1);
        }
    }
    return no;
}

void TFormulaSheet::StoreFigure(TObjItem &object, TBodyTables &tables, TXMLTag &xml, TXMLNode *line)
{
    TFigrObj &f = *object.Figure;
    // Stored before the line's tail is written, because this call sets or clears FigNo. Links are
    // written only for a drawing that has content.
    if (StoreFigureRow(object, tables, f.FileName) > 0)
        WriteFigureLinks(f, xml, line);
    WriteDrawingLineTail(xml, line, object.Kind, f, f.FigNo);
}

qint32 TFormulaSheet::StoreFigureRow(TObjItem &object, TBodyTables &tables, const QString &name)
{
    TFigrObj &f = *object.Figure;
    TObjectContainer &box = object.Container();
    TTblFGW &t = tables.Figures;
    const bool exists = f.FigNo > 0 && FindByKey(t, f.FigNo);
    // An empty container means no row: the stored one is deleted and 0 returned, so a figure whose
    // picture was removed leaves nothing behind.
    if (box.GetContentKind() == 0) {
        if (exists)
            t.Delete();
        f.FigNo = 0;
        return 0;
    }
    // Edit works on the row that FindByKey has just found. For a new row the key is fetched before
    // Append, since NewKey drops the range and changes the index.
    if (exists) {
        t.Edit();
    } else {
        f.FigNo = NewKey(t, fgwFIGRCODE);
        t.Append();
        t.SetInteger(fgwFIGRCODE, f.FigNo);
        t.SetInteger(fgwDELCOUNT, 0);
    }
    t.SetSmallint(fgwSENTAKUSIGN, 1);
    t.SetString(fgwFIGRNAME, name);
    // A batch run leaves a stored figure as it is; a new row has nothing else to hold.
    if (!BatchRun || !exists)
        SaveWorkFigure(t, box);
    t.Post();
    return f.FigNo;
}

// ------------------------------------------------------------------ the sketch

bool TFormulaSheet::HasSketch(int kind)
{
    const int base = SheetKindBase(kind);
    return (base == skUnitQuantityCalc || base == skPriceBreakdown) && SheetKindVariant(kind) == 0;
}

TObjItem *TFormulaSheet::SketchOf(const TSbtItem &header)
{
    if (!header.Objects)
        return nullptr;
    for (const auto &object : *header.Objects)
        if (object->Kind == rkSketch)
            return object.get();
    return nullptr;
}

TObjItem *TFormulaSheet::ReadSketch(TSbtItem &header, TBodyTables &tables)
{
    // A second call returns the sketch already there, so the header never gets two sketch rows
    // from here.
    if (TObjItem *sketch = SketchOf(header))
        return sketch;
    // Made here with mode 0; if it were left to NewObject, ObjectsOf would make the list with the
    // sheet's ListMode.
    if (!header.Objects)
        header.Objects = std::make_unique<TObjList>(&header, 0);
    TObjItem *sketch = NewObject(header, rkSketch, false);
    if (!sketch)
        return nullptr;
    header.Rows.AddRow(rkSketch)->Object = sketch;
    TXMLTag &body = header.Body;
    // The sketch has no line of its own: its tags stand directly in the calculation block of the
    // header.
    TXMLNode *calc = body.GetNode(body.FindRoot(), {kCalcBlock});
    if (!calc)
        return sketch;
    TFigrObj &figure = *sketch->Figure;
    // A number that no figure row has is dropped: the sketch stays empty.
    const qint32 no = body.ReadInteger(calc, QStringLiteral("%fig"), 0);
    if (no > 0 && FindByKey(tables.Figures, no)) {
        LoadWorkFigure(tables.Figures, sketch->Container());
        figure.FigNo = no;
    }
    ReadFigureTags(body, calc, figure);
    ReadFigureLinks(figure, body, calc);
    return sketch;
}

void TFormulaSheet::StoreSketch(TSbtItem &header, TBodyTables &tables, const QString &name)
{
    TObjItem *sketch = SketchOf(header);
    if (!sketch || !sketch->Figure)
        return;
    TFigrObj &f = *sketch->Figure;
    f.Written = true;
    TXMLTag &body = header.Body;
    TXMLNode *calc = body.ForceNode(body.ForceRoot(), {kCalcBlock});
    // All copies of these tags go before the new ones are written, or a reader could still find an
    // old one. "%fig" comes back only when a figure was stored, so an emptied sketch reads back as
    // empty.
    for (const QString &tag :
         {QStringLiteral("%fig"), QStringLiteral("%fnm"), QStringLiteral("%xlvar")})
        while (body.GetNode(calc, {tag}))
            body.DeleteNode(calc, {tag});
    const qint32 no = StoreFigureRow(*sketch, tables, name);
    WriteFigureTags(body, calc, f);
    // The sketch keeps its Excel links as a drawing row does.
    WriteFigureLinks(f, body, calc);
    if (no > 0)
        body.WriteInteger(calc, no, QStringLiteral("%fig"));
}

void TFormulaSheet::BeginStore()
{
    CalcList.ClearWritten();
    FigrList.ClearWritten();
}

void TFormulaSheet::StoreItem(TSbtItem &item, TBodyTables &tables)
{
    // An unread item is read first: the loop below deletes its lines, and only the rows can bring
    // them back. The old block is left as it is.
    if (!item.RowsRead)
        ReadSheetBody(item, tables);
    TXMLNode *calc = item.Body.GetNode(item.Body.FindRoot(), {kCalcBlock});
    for (TXMLNode *line : BlockLines(item.Body, calc))
        item.Body.DeleteNode(line);
    WriteSheetBody(item, tables);
}

void TFormulaSheet::EndStore(TBodyTables &tables)
{
    // Deletes for each record without a mark, so every item whose rows were read must have been
    // stored since BeginStore; one left out would lose its sheets and figures. Detached sheets are
    // passed over, since their rows were never taken over as live.
    for (const auto &c : CalcList) {
        if (c->Written || c->Detached || c->SheetRow.Count() == 0)
            continue;
        const qint32 no = c->SheetRow.GetInteger(slwSUMLISTNO);
        if (no <= 0)
            continue;
        if (FindByKey(tables.Sheets, no))
            tables.Sheets.Delete();
        ForEachSheetRow(tables.Calc, no, [](TTblCLW &row) {
            row.Delete();
            return true;
        });
        // Keys freed here may be given again: an object brought back later gets new rows.
        c->SheetRow.SetInteger(slwSUMLISTNO, 0);
        c->Sheet.LsNo = 0;
        for (int i = 0; i < c->CalcRows.Count(); ++i) {
            c->CalcRows.SetRow(i);
            c->CalcRows.SetInteger(clwCALCLISTNO, 0);
        }
    }
    for (const auto &f : FigrList) {
        if (f->Written || f->FigNo <= 0)
            continue;
        if (FindByKey(tables.Figures, f->FigNo))
            tables.Figures.Delete();
        // Cleared for the same reason as the sheet numbers: a figure stored again later then takes
        // a new key.
        f->FigNo = 0;
    }
}

void TFormulaSheet::WriteItemPayload(TXMLTag &xml, TXMLNode *node, TSbtItem &item,
                                     const TLsObj *sheet, TBodyTables &tables)
{
    if (item.RowsRead) {
        TSbtList::WriteItemXML(xml, node, item, sheet);
        return;
    }
    // Read into a scratch sheet, so that nothing read here joins this sheet's lists.
    TFormulaSheet scratch;
    // These two settings steer the reading and have to be set before it. Answers and Observer are
    // not handed over, so a mere export enters no names and reports no objects.
    scratch.ListMode = ListMode;
    scratch.CaseSensitive = CaseSensitive;
    TSbtItem *copy = scratch.Items.AddNew();
    copy->Body.CopyFrom(item.Body);
    copy->TreeNo = item.TreeNo;
    scratch.ReadSheetBody(*copy, tables);
    // The item's own data come from Item, only the rows from the copy. They belong to the scratch
    // sheet and must be written before it goes out of scope; Item itself stays unread.
    calcsheets::WriteItemXML(xml, node, item, sheet, &copy->Rows);
}

} // namespace zq::calcsheets
