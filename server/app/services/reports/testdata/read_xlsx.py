#!/usr/bin/env python3
"""Reads a report workbook with openpyxl and prints what a test checks, as JSON.

Usage: read_xlsx.py FILE. For every sheet: its name, cell values by row, column widths, the fonts
and fills of the table header rows (any cell on a solid fill), and its charts (kind, title, axis
title, legend, series references, anchor cell and size in pixels).
"""
import json
import sys

import openpyxl
from openpyxl.utils import get_column_letter


def text_of(title):
    if title is None or title.tx is None or title.tx.rich is None:
        return None
    return "".join(run.t for p in title.tx.rich.p for run in (p.r or []))


def ref(data):
    if data is None:
        return None
    for attr in ("numRef", "strRef"):
        r = getattr(data, attr, None)
        if r is not None:
            return r.f
    return None


def rgb_of(color):
    """The ARGB text of an explicit colour; None for none or a theme colour."""
    rgb = getattr(color, "rgb", None)
    return rgb if isinstance(rgb, str) else None


EMU_PER_PIXEL = 9525
DEFAULT_COLUMN_PX = 64
DEFAULT_ROW_PX = 20


def size_px(anchor):
    """Width and height of a two-cell anchor over columns and rows of the default size."""
    a, b = anchor._from, anchor.to
    width = (b.col - a.col) * DEFAULT_COLUMN_PX + (b.colOff - a.colOff) / EMU_PER_PIXEL
    height = (b.row - a.row) * DEFAULT_ROW_PX + (b.rowOff - a.rowOff) / EMU_PER_PIXEL
    return [width, height]


def main(path):
    book = openpyxl.load_workbook(path)
    out = []
    for sheet in book.worksheets:
        charts = []
        for chart in sheet._charts:
            anchor = chart.anchor._from
            charts.append({
                "type": chart.tagname,
                "barDir": getattr(chart, "type", None),
                "grouping": getattr(chart, "grouping", None),
                "title": text_of(chart.title),
                "yTitle": text_of(chart.y_axis.title) if chart.y_axis else None,
                "legend": chart.legend is not None,
                "series": [{"name": ref(s.tx) if s.tx is not None else None,
                            "values": ref(s.val), "categories": ref(s.cat)} for s in chart.series],
                "anchor": f"{get_column_letter(anchor.col + 1)}{anchor.row + 1}",
                "sizePx": size_px(chart.anchor),
            })
        # Styled rows (any cell on a solid fill), by row number: the table headers.
        headers = {}
        for row in sheet.iter_rows():
            if not any(cell.fill.fill_type == "solid" for cell in row):
                continue
            headers[str(row[0].row)] = [{
                "bold": bool(cell.font.b),
                "colour": rgb_of(cell.font.color),
                "fill": rgb_of(cell.fill.fgColor) if cell.fill.fill_type == "solid" else None,
                "align": cell.alignment.horizontal,
            } for cell in row if cell.value is not None]
        widths = {}
        for letter, dim in sheet.column_dimensions.items():
            widths[letter] = dim.width
        a1 = sheet["A1"]
        out.append({
            "name": sheet.title,
            "rows": [list(r) for r in sheet.iter_rows(values_only=True)],
            "widths": widths,
            "headers": headers,
            "a1": {"bold": bool(a1.font.b), "size": a1.font.sz},
            "charts": charts,
        })
    print(json.dumps(out, ensure_ascii=False))


if __name__ == "__main__":
    main(sys.argv[1])
