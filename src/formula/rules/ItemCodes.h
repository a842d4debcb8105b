#pragma once
// Classification of item codes by their leading letters, the split of a code into its main part
// and tail, and the labels of code kinds and machine rows. Patterns ignore case; an empty code
// matches none of them.
#include <QString>

namespace zq {

class TGkbnOptions;

bool IsSekoCode(const QString &code);        // construction item
bool IsSekoPCode(const QString &code);       // construction package
bool IsTankaCode(const QString &code);       // unit price (miscellaneous costs included)
bool IsRoumuCode(const QString &code);       // labour
bool IsZairyoCode(const QString &code);      // material
bool IsZairyoPriceCode(const QString &code); // material price (支給品 may be marked)
bool IsDenkiCode(const QString &code);       // electric (longer than 9 bytes)
bool IsSyozappiCode(const QString &code);    // miscellaneous cost
bool IsKikaiCode(const QString &code);       // machine hire
bool IsTorokuCode(const QString &code);      // registered price
bool IsPricedCode(const QString &code);      // unit price, not miscellaneous
bool IsCodeZS3(const QString &code);
bool IsCodeZS8(const QString &code);
bool IsChinryoCode(const QString &code); // rent
bool IsSijoCode(const QString &code);    // market price
bool IsUntenCode(const QString &code);   // machine operation
bool IsZLQVCode(const QString &code);
bool IsZLYVCode(const QString &code);
bool IsDokusonCode(const QString &code);
bool IsCommentCode(const QString &code);
bool IsSonmoCode(const QString &code); // wear

// 1 for a unit-price code, else 2 for a construction code, else 0.
int GetCodeKind(const QString &code);
// "DJ", "J" or "T" (either case) followed by nothing or by single-byte digits only.
bool IsDJCode(const QString &code);
bool IsJCode(const QString &code);
bool IsTCode(const QString &code);
// 2 for a T code, 1 for a J or DJ code, else 0.
int GetJTCodeKind(const QString &code);

// The main part is 12 characters at levels above 4 (unless the code is a special item's),
// otherwise 10; up to 3 characters of tail follow; gaps are "-".
QString GetCodeHead(int level, const QString &code);
QString GetCodeTail(int level, const QString &code);
QString MakeCodeWithTail(int level, const QString &mainCode, const QString &tail);

// Row label of a machine from its name, its days value and its category code.
QString GetKyoyoLabel(const QString &name, const QString &daysText, const QString &category);
// "L<level>：<label>" with level > 0, else the label; empty for an empty code.
QString CodeKindLabel(int level, const QString &code);

// The business-category number of the optional category.
inline constexpr int kOptionGyomuCode = 13;
// True when the categories offer the optional category and its number is code.
bool IsOptionGyomu(const TGkbnOptions &categories, int code);

} // namespace zq
