#pragma once
// A sheet's unit-quantity rows built from a drawing of the unit-quantity master: the rows valid
// at the master date with their materials, figures, roundings and quantities. A node's new
// 代価表 starts so, and the sheet settings replace a unit-quantity sheet's rows so.
#include <QString>
#include <functional>

namespace zq {

class TDbTblTool;
class TDbZQ;
class TTblTLW;
class TXMLTag;
struct TLsObj;

// The rows of one drawing: TANSUMST's key without its order.
struct TUnitMasterKey
{
    qint16 System = 0;
    QString City;
    QString UnitCode;
};

struct TUnitRowsOptions
{
    QString Date;              // the design's master date, YYYYMMDD
    qint16 MaterialSystem = 0; // where the materials are looked up
    QString MaterialCity;
    // Per material row before it is posted: its selection sign and blocks of the caller's own.
    std::function<void(TTblTLW &row, TXMLTag &doc, qint32 order)> Material;
};

struct TUnitRowsResult
{
    int Rows = 0;
    bool Incomplete = false; // a quantity could be neither read nor computed
    QString SheetRounding;   // the sheet's column roundings from the root row; empty without one
};

// The master rows of Key valid at Date.
int CountValidUnitRows(TDbTblTool &tool, const TUnitMasterKey &key, const QString &date);
// Appends the valid rows of Key to Sheet (its kind on each row) in the master's order. A figure
// of the root row is copied into the work's figures; one the figure master lacks is dropped.
TUnitRowsResult AppendUnitRowsFromMaster(TDbZQ &db, TDbTblTool &tool, const TLsObj &sheet,
                                         const TUnitMasterKey &key,
                                         const TUnitRowsOptions &options);
// Purges Sheet's unit-quantity rows (with the figures and sheets they refer to), makes it the
// base kind of its kind and appends the drawing's rows. The work tables are open; the design is
// marked modified. Refused (EZQError, nothing deleted) when no row of the drawing is valid at
// the design's master date.
TUnitRowsResult ApplyStandardDrawing(TDbZQ &db, TLsObj &sheet, const TUnitMasterKey &key);

inline const QString kNoValidDrawingRows =
    QStringLiteral("選択された標準図集には、設計書の基準日に有効な行がありません。");

} // namespace zq
