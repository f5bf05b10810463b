/*
 * Maps one-based month and day numbers to locale items, counting from the first item of each name
 * group.
 */
#include "winlocale/locale_source.h"

namespace orv {

namespace {

// Relies on each group's enumerators being consecutive and in calendar order.
TLocaleItem Offset(TLocaleItem first, int index) { return static_cast<TLocaleItem>(static_cast<int>(first) + index); }

}  // namespace

TLocaleItem AbbrevMonthNameItem(int month) { return Offset(TLocaleItem::SAbbrevMonthName1, month - 1); }
TLocaleItem MonthNameItem(int month) { return Offset(TLocaleItem::SMonthName1, month - 1); }
// Day 7 gives SAbbrevDayName1 + 6; day 8 would already be SDayName1.
TLocaleItem AbbrevDayNameItem(int day) { return Offset(TLocaleItem::SAbbrevDayName1, day - 1); }
TLocaleItem DayNameItem(int day) { return Offset(TLocaleItem::SDayName1, day - 1); }

}  // namespace orv
