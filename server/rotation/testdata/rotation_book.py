"""The rotation workbooks of the tests: the fixed sample (rotation-sample.xlsx) and
its broken twin (rotation-bad.xlsx), and a workbook around a given day for the
browser scenarios, whose service dates follow the clock.

Run `python3 rotation_book.py` to write the two fixed files beside this script.
"""
import datetime
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xlsx_writer import write_xlsx  # noqa: E402

ZH_HEADER = ['日期', '主席', '敬拜', '招待', '讀經', '聖餐/見證', '音控', '清潔']
EN_HEADER = ['Date', 'Chair', 'Worship', 'Usher', 'Scripture', 'Communion/Testimony', 'Sound', 'Cleaning']
CHAIRS = ['王大明弟兄', '林美華姊妹', '陳志強弟兄', '張淑芬姊妹']
WORSHIP = ['李約翰', '黃以琳姊妹', '吳家豪弟兄']
USHERS = ['周弟兄', '鄭姊妹', '許弟兄']
CLEANING = ['第一小組', '第二小組', '第三小組']


def serial(day):
    return (day - datetime.date(1899, 12, 30)).days


def week_row(i, day, date_cell):
    return [date_cell, CHAIRS[i % 4], WORSHIP[i % 3], USHERS[i % 3], f'詩篇 {i + 1}篇',
            '聖餐' if i % 4 == 0 else '見證', '音控' + str(i % 2 + 1),
            f'{CLEANING[i % 3]}，{CHAIRS[(i + 1) % 4]}']


def sundays(first, last):
    day = first + datetime.timedelta(days=(6 - first.weekday()) % 7)
    while day <= last:
        yield day
        day += datetime.timedelta(days=7)


def sample_sheets(bad=False):
    q3 = [['2026年7-9月 服事輪值表'], ZH_HEADER]
    for i, day in enumerate(sundays(datetime.date(2026, 7, 1), datetime.date(2026, 9, 30))):
        q3.append(week_row(i, day, serial(day)))
    q3.append(['', '備註：如需調換請提前告知'])
    q4 = [EN_HEADER]
    for i, day in enumerate(sundays(datetime.date(2026, 10, 1), datetime.date(2026, 12, 31))):
        q4.append(week_row(i, day, f'{day.month}/{day.day}'))
    q4.append(week_row(99, datetime.date(2027, 1, 3), '2027-01-03'))
    if bad:
        q4[3][0] = 'next week'
    return [('說明', [['每季更新一次。']]), ('2026 Q3', q3), ('2026 Q4', q4)]


def around(today, weeks_before=6, weeks_after=20):
    """One sheet per quarter covering the weeks around `today`."""
    first = today - datetime.timedelta(weeks=weeks_before)
    last = today + datetime.timedelta(weeks=weeks_after)
    sheets = {}
    for i, day in enumerate(sundays(first, last)):
        name = f'{day.year} Q{(day.month - 1) // 3 + 1}'
        sheets.setdefault(name, [ZH_HEADER]).append(week_row(i, day, day.isoformat()))
    return list(sheets.items())


if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    write_xlsx(os.path.join(here, 'rotation-sample.xlsx'), sample_sheets())
    write_xlsx(os.path.join(here, 'rotation-bad.xlsx'), sample_sheets(bad=True))
