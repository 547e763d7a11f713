#!/usr/bin/python3
"""Builds Cirrodyn's default Excel template, Kestrowmotors.xls, with LibreOffice Calc.

An Excel 97 workbook whose first sheet carries the headings of the export's default layout in
column A; the export fills one run per column from B on, the race track into B3 and the notes
into B38. The result is kept in the repository beside the export's helper; run this again
after changing the headings:

    /usr/bin/python3 tools/make-default-template.py [src/racelog/Kestrowmotors.xls]
"""

import importlib.util
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, os.pardir, "src", "racelog")

spec = importlib.util.spec_from_file_location("calc", os.path.join(SOURCE, "cirrodyn-calc.py"))
calc = importlib.util.module_from_spec(spec)
spec.loader.exec_module(calc)

TITLE = "Race Log"
# Row (from 1) and text of column A; the sections' own lines stand where the export writes
# nothing.
HEADINGS = [
    (3, "Race Track"), (4, "Date"), (5, "Time"), (6, "Lane"),
    (7, "Weather"),
    (8, "ABP"), (9, "Temp"), (10, "RH"), (11, "AA"), (12, "VP"), (13, "DA"), (14, "WD"),
    (20, "Timers"),
    (21, "Timer 1"), (22, "Timer 2"), (23, "Shift Time"),
    (25, "Time Slip"),
    (26, "Delay Box"), (27, "RT"), (28, "60 ft"), (29, "330 ft"), (30, "660 ft"),
    (31, "660 MPH"), (32, "1000 ft"), (33, "1000 MPH"), (34, "1320 ft"), (35, "1320 MPH"),
    (36, "Dial-In"),
    (38, "Notes"),
]
SECTIONS = {7, 20, 25}
BOLD = 150.0  # com.sun.star.awt.FontWeight.BOLD


def build(target):
    with calc.Office(time.monotonic() + 120) as office:
        doc = office.desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0,
                                                  calc.props(Hidden=True))
        try:
            sheet = doc.getSheets().getByIndex(0)
            sheet.setName("Race Log")
            title = sheet.getCellByPosition(0, 0)
            title.setString(TITLE)
            title.CharWeight = BOLD
            title.CharHeight = 14.0
            for row, text in HEADINGS:
                cell = sheet.getCellByPosition(0, row - 1)
                cell.setString(text)
                if row in SECTIONS:
                    cell.CharWeight = BOLD
                    cell.CharPosture = 2  # com.sun.star.awt.FontSlant.ITALIC
                else:
                    cell.CharWeight = BOLD
            columns = sheet.getColumns()
            columns.getByIndex(0).Width = 3000  # 1/100 mm
            for i in range(1, 256):
                columns.getByIndex(i).Width = 2200
            # Headings stay in view while the runs scroll sideways.
            doc.getCurrentController().freezeAtPosition(1, 0)
            doc.storeToURL(calc.uno.systemPathToFileUrl(os.path.abspath(target)),
                           calc.props(FilterName="MS Excel 97", Overwrite=True))
        finally:
            calc.close(doc)


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, "Kestrowmotors.xls")
    try:
        build(target)
    except calc.Failure as e:
        print(str(e), file=sys.stderr)
        return e.status
    return 0


if __name__ == "__main__":
    sys.exit(main())
