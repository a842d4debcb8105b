#pragma once
// The schedule as one workbook: the printable chart sheet "工程表" (task table and calendar
// header), the data sheet "工程表データ" that the import reads back, and the usage-days sheet
// "供用日数算出シート"; and the usage items those sheets and the usage-days form share.
#include "schedule/editor/CoEditCore.h"
#include "schedule/model/CoMainLib.h"

#include <QRectF>
#include <QString>
#include <vector>

namespace zq {

class IXlsProgress;
class TXlsBook;
class TXlsSheetMethod;
class TXlsCellMethod;
class TXlsCell;
class TXlsShapes;

inline constexpr int kBookFull = 4;   // every task, its 種別, unit and quantity
inline constexpr int kBookSimple = 2; // one line per work type

inline const QString kChartSheetName = QStringLiteral("工程表");
inline const QString kDataSheetName = QStringLiteral("工程表データ");
inline const QString kUsageSheetName = QStringLiteral("供用日数算出シート");

// Texts of the editor's head panel the workbook repeats.
struct TCoBookLabels
{
    QString Jigo;    // 事業区分
    QString Kubn;    // 工事区分
    QString CalcDay; // 算定式による日数
    QString Result;  // 判定
    bool ResultRed = false;
};

// The usage items of Tasks (in row order): every period with an end of the edited value set
// counts for each usage number the set names; items in ascending number, with the texts stored
// under 供用ブロック.
void CollectUsageItems(const TCoScheduleMode &Mode, const std::vector<TSlObj *> &Tasks,
                       TXMLTag &Doc, TUDnList &List);
// End of the last period - working start of the first + 1.
int UsageDays(const TUDnItem &Item);
// Usage days / (1 + Rate), rounded up; 0 when the division fails.
int ActualWorkDays(int Days, Extended Rate);

class TCoScheduleBook
{
public:
    TCoScheduleBook(TCoEditCore &Core, const TCoBookLabels &Labels, IXlsProgress *Progress);
    ~TCoScheduleBook();
    TCoScheduleBook(const TCoScheduleBook &) = delete;
    TCoScheduleBook &operator=(const TCoScheduleBook &) = delete;

    // Writes the three sheets into the book's current (new) book; Mode kBookFull or
    // kBookSimple. Stops writing rows when the progress window was aborted.
    void WriteScheduleWorkbook(TXlsBook &Book, int Mode);

private:
    struct TSheetCtx;
    void SetupScheduleSheet(const QString &Name, double FontSize, int Zoom);
    void Step(int Index, int Count);
    bool Aborted() const;

    // 工程表
    void SetChartSheetColumns();
    void WriteChartSheetTitle();
    void WriteChartSheetHeader();
    void WriteChartTaskRows(int Ordinal, TSlObj &Task);
    void FormatChartTaskRows(int Row);
    void CloseChartTable(int Count);
    void WriteChartNotes();
    void WriteApprovalBox();
    // The shapes of 工程表 (bars, links, non-working marks, cost curves, critical arrows).
    void AddTaskBars(TSlObj &Task, const TTlObj &Set, int Row, int Kind, TDtListBase *List);
    void AddTaskLinkConnectors(TSlObj &Task);
    void AddLinkConnectors(TSlObj &Task, TTlObj &Set, int Kind);
    void AddAllNonWorkingMarks(const std::vector<TSlObj *> &Tasks, int H);
    void AddNonWorkingMarks(const QRectF &Label, const TCoHoliday_List &List, int Row,
                            const QDate &ChartEnd, int TaskCount, const QRectF &FirstTask);
    void AddCostCurves(const std::vector<TSlObj *> &Tasks, int Row);
    void AddCostCurve(const std::vector<TSlObj *> &Tasks, int Kind, const QRectF &Cell);
    void AddCriticalArrows(const std::vector<TSlObj *> &Tasks, int H);
    void AddArrowChain(const TArrowObjList &Arrows);
    void AddArrowLine(int Head, double X1, double Y1, double X2, double Y2);
    // Points from the chart's first day to day offset Day, over a chart column of Width points.
    double X(int Day, double Width) const;
    int DayOffset(const QDate &Date) const;
    QRectF ChartCell(int Row) const;
    TDtListBase *PeriodList(TSlObj &Task, int Kind);
    std::vector<TDtObj *> BarPeriods(TDtListBase *List) const;
    int WorkingDays(TSlObj &Task, TDtObj &Period);
    // 工程表データ
    void SetDataSheetColumns();
    void WriteDataSheetInfo();
    void FormatInfoRow(int Row);
    void WriteDataSheetHeader();
    void WriteDataTaskRows(int Ordinal, int EditorRow, TSlObj &Task);
    void FormatDataTaskRows(int Row);
    // 供用日数算出シート
    void SetUsageSheetColumns();
    void WriteUsageSheetHeader();
    int WriteUsageRows();
    void FormatUsageRow(int Row);
    void WriteUsageFooter(int Count);

    void AddDecimalFormatCondition(int Col, int HeaderRow, int ClosingRow);
    TXlsCellMethod *At(int Col, int Row) const;
    TXlsCellMethod *Span(int Left, int Top, int Right, int Bottom) const;
    void Height(int Row, double Points) const;
    QString WorkTypeName(const TSlObj &Task) const;
    QString KindName(const TSlObj &Task) const;
    QString ItemName(const TSlObj &Task) const;
    int LastChartCol() const;
    int RemarksColumn() const;

    TCoEditCore &m_core;
    TCoBookLabels m_labels;
    IXlsProgress *m_progress;
    TXlsBook *m_book = nullptr;
    TXlsSheetMethod *m_sheet = nullptr;
    TXlsCell *m_cells = nullptr;
    int m_mode = kBookFull;
    bool m_comparison = false;
    int m_row = 0; // the row last written
    int m_step = 0;
    int m_thin = 0, m_hair = 0;
    TSlList m_copies;
    TXlsShapes *m_shapes = nullptr; // of 工程表 on the automation back end, else nullptr
    TDrawBars m_extents;
    int m_backBars = 0; // bars sent to the back
    std::vector<TSlObj *> m_sheetOrder;
};

} // namespace zq
