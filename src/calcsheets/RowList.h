#pragma once
// The rows of a 細別 item (formula text and row objects in row order) and the row objects that
// stand between its formula lines: each object has its kind, its sheet's data record and, in
// a window, the panels the formula editor lays over its placeholder.
#include "calcsheets/RowKinds.h"
#include "formula/RPCore.h"
#include "foundation/LibList.h"
#include "foundation/ObjectBytes.h"

#include <QStringList>
#include <memory>

namespace zq::calcsheets {

class TSbtItem;
class TCalcItem;
class TFigrObj;
class TObjItem;

// What the formula editor last knew of an object's placeholder: its character position, its
// extent in hundredths of a millimetre and the object it stands for.
struct TReObject
{
    int Cp = -1;
    int ExtentX = 0;
    int ExtentY = 0;
    TObjItem *UserValue = nullptr;
    bool operator==(const TReObject &) const = default;
};

// What a view lays over a row object (the formula editor's frame and mirror panels); the
// object owns it, so the panels go with the object.
class IObjPanels
{
public:
    virtual ~IObjPanels() = default;
    // The container that shows a drawing's content; nullptr when the panels hold none.
    virtual TObjectContainer *Container() = 0;
};

// Makes the panels of a new row object; the formula editor installs one on its object list.
class IObjPanelFactory
{
public:
    virtual ~IObjPanelFactory() = default;
    virtual std::unique_ptr<IObjPanels> NewPanels(TObjItem &item) = 0;
};

// One row object of an item.
class TObjItem
{
public:
    TObjItem(quint8 kind, TSbtItem *sbtItem);
    TObjItem(const TObjItem &) = delete;
    TObjItem &operator=(const TObjItem &) = delete;

    quint8 Kind;
    TSbtItem *SbtItem;
    // The sheet's record of the object (owned by the sheet's lists): kind 3 a calculation
    // sheet, kinds 1 and 4-6 a figure; none for a page break.
    TCalcItem *Calc = nullptr;
    TFigrObj *Figure = nullptr;
    std::unique_ptr<IObjPanels> Panels;
    TReObject ReObject; // the placeholder, as the editor last read it

    // The drawing's content: the frame's container, or the object's own without panels.
    TObjectContainer &Container();

private:
    TObjectBytes m_content;
};

// The row objects of one formula editor. Mode 0 (unit-quantity sheets and price tables of
// layout variant 0) allows the sketch, formula text and page breaks; any other mode the kinds
// 2 to 7.
class TObjList : public TListObject<TObjItem>
{
public:
    TObjList(TSbtItem *sbtItem, quint8 mode);

    quint8 Mode;
    TSbtItem *SbtItem;
    // Makes the panels of objects added with panels; none: objects never have panels.
    IObjPanelFactory *PanelFactory = nullptr;

    static bool KindAllowed(quint8 mode, int kind);
    // The new object, appended; nullptr (and nothing added) for a kind the mode does not allow.
    TObjItem *AddObject(int kind, bool withPanels);
    int IndexOf(const TObjItem *item) const;
};

// One part of an item's rows: formula text (kind 2) or a row object (kinds 3 to 7).
class TRowItem
{
public:
    quint8 Kind = rkUnknown;
    quint8 Flag = 0;
    TObjItem *Object = nullptr; // object parts; owned by the editor's object list
    QStringList Lines;          // "%txt"
    QStringList DspLines;       // "%dsp": the calculation-process text
    int StartPos = 0;           // the part's range in the editor's text
    int EndPos = 0;
    TRPItems Tokens;
    TRPLines Compiled;
    qint32 CompileResult = 0;
    qint32 EvalResult = 0;
};

class TRowList : public TListObject<TRowItem>
{
public:
    TRowItem *AddNew() override;
    // A new part of Kind, appended.
    TRowItem *AddRow(int kind);
};

// Formula lines of a stored text: split at line breaks; a break at the very end starts no line.
// (Written back joined by CR LF, LinesToText of the heading tags.)
QStringList SplitFormulaText(const QString &text);

} // namespace zq::calcsheets
