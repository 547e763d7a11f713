#!/usr/bin/python3
"""Fills a workbook from a template through LibreOffice Calc, for Cirrodyn's Excel export.

One job arrives as JSON on stdin:
    {"template": path, "target": path, "cells": [[row, col, value], ...], "timeout": seconds}
Rows and columns count from 1. A value that is a JSON number goes into its cell as a number, a
string always as text (never as a formula). The template is opened read-only, saved as the
target in the template's own format, the cells are set on its active sheet, and it is saved
again.

The office runs as a child of this process with a profile of its own, is always told to quit,
and is killed when it does not. Exit status 0 when the workbook is complete; otherwise one line
on stdout says why, with status 3 when LibreOffice or its Python bridge is missing and 1 for any
other failure.
"""

import ctypes
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import uuid

EXIT_FAILED = 1
EXIT_NO_OFFICE = 3
DEFAULT_TIMEOUT = 120.0


class Failure(Exception):
    def __init__(self, text, status=EXIT_FAILED):
        super().__init__(text)
        self.status = status


try:
    import uno
    from com.sun.star.beans import PropertyValue
except ImportError:
    uno = None


def props(**values):
    out = []
    for name, value in values.items():
        p = PropertyValue()
        p.Name = name
        p.Value = value
        out.append(p)
    return tuple(out)


def office_program():
    found = shutil.which("soffice") or shutil.which("libreoffice")
    if not found:
        raise Failure("LibreOffice (soffice) was not found.", EXIT_NO_OFFICE)
    # The office binary itself rather than its start script: it is then our own child, so
    # quitting and killing reach it directly.
    binary = os.path.join(os.path.dirname(os.path.realpath(found)), "soffice.bin")
    return binary if os.access(binary, os.X_OK) else found


def die_with_parent():
    # The office must not outlive this helper, whatever ends it.
    try:
        libc = ctypes.CDLL("libc.so.6", use_errno=True)
        libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except OSError:
        pass


class Office:
    """One private LibreOffice process for one job; always quit or killed on leaving."""

    def __init__(self, deadline):
        self.deadline = deadline
        self.process = None
        self.desktop = None
        self.profile = tempfile.mkdtemp(prefix="cirrodyn-office-")
        self.pipe = "cirrodyn-" + uuid.uuid4().hex

    def __enter__(self):
        try:
            self.open()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def open(self):
        if uno is None:
            raise Failure("The Python bridge of LibreOffice (uno) was not found.", EXIT_NO_OFFICE)
        args = [office_program(),
                "-env:UserInstallation=" + uno.systemPathToFileUrl(self.profile),
                "--headless", "--invisible", "--nologo", "--norestore", "--nodefault",
                "--nolockcheck", "--accept=pipe,name=%s;urp;" % self.pipe]
        self.args = args
        self.start()
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        url = "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe
        restarts = 0
        while True:
            try:
                context = resolver.resolve(url)
                break
            except Exception:
                if self.process.poll() is not None:
                    # 81: the office has just made its fresh profile and asks to be restarted.
                    if self.process.returncode == 81 and restarts < 3:
                        restarts += 1
                        self.start()
                        continue
                    raise Failure("LibreOffice ended while starting (status %d)."
                                  % self.process.returncode)
                if time.monotonic() > self.deadline:
                    raise Failure("LibreOffice did not start in time.")
                time.sleep(0.05)
        self.desktop = context.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", context)

    def start(self):
        try:
            self.process = subprocess.Popen(self.args, stdin=subprocess.DEVNULL,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                            start_new_session=True, preexec_fn=die_with_parent)
        except OSError as e:
            raise Failure("LibreOffice could not be started: %s" % e.strerror, EXIT_NO_OFFICE)

    def kill(self):
        if self.process is not None and self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except OSError:
                pass

    def __exit__(self, *exc):
        if self.process is not None:
            asked = False
            try:
                if self.desktop is not None and self.process.poll() is None:
                    self.desktop.terminate()
                    asked = True
            except Exception:
                asked = True  # the bridge goes down with the office: the quit we asked for
            try:
                self.process.wait(timeout=10 if asked else 0)
            except subprocess.TimeoutExpired:
                self.kill()
                self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)
        return False


def cell_runs(cells):
    """The cells as runs of neighbouring columns in one row, so that each run is written in one
    call (a call per cell costs a round trip to the office). A cell given twice keeps its last
    value, as writing them one by one would."""
    latest = {}
    for row, col, value in cells:
        latest[(row, col)] = value
    runs = []
    for (row, col), value in sorted(latest.items()):
        if runs and runs[-1][0] == row and runs[-1][1] + len(runs[-1][2]) == col:
            runs[-1][2].append(value)
        else:
            runs.append((row, col, [value]))
    return runs


def check_cells(cells):
    if not isinstance(cells, list):
        raise Failure("The job's cells are not a list.")
    for cell in cells:
        ok = (isinstance(cell, list) and len(cell) == 3
              and all(isinstance(n, int) and not isinstance(n, bool) and n >= 1 for n in cell[:2])
              and isinstance(cell[2], (str, int, float)) and not isinstance(cell[2], bool))
        if not ok:
            raise Failure("The job holds a cell that is not [row, column, value].")


def load(office, path, **options):
    # No macros and no link updates: the workbook is only copied and filled.
    return office.desktop.loadComponentFromURL(
        uno.systemPathToFileUrl(os.path.abspath(path)), "_blank", 0,
        props(Hidden=True, MacroExecutionMode=0, UpdateDocMode=0, **options))


def close(doc):
    try:
        doc.close(True)
    except Exception:
        pass


def check_fits(filter_name, cells):
    """Cells beyond what the workbook's format holds would be dropped without a word when it is
    saved, so such a job fails instead."""
    if not filter_name.startswith("MS Excel") or "2007" in filter_name:
        return
    last_row = max((row for row, _, _ in cells), default=0)
    last_col = max((col for _, col, _ in cells), default=0)
    if last_col > 256:
        raise Failure("The template's format (%s) holds 256 columns; the workbook needs %d."
                      % (filter_name, last_col))
    if last_row > 65536:
        raise Failure("The template's format (%s) holds 65536 rows; the workbook needs %d."
                      % (filter_name, last_row))


class Steps:
    """Names the step under way, so that an office error tells the racer what failed."""

    def __init__(self):
        self.now = ""

    def __call__(self, text):
        self.now = text


def save_template_as(office, template, target, cells, step):
    """The template opened read-only and saved as target in its own format."""
    if not os.path.isfile(template):
        raise Failure("The template %s was not found." % template)
    step("open the template %s" % template)
    doc = load(office, template, ReadOnly=True)
    if doc is None:
        raise Failure("The template %s could not be opened." % template)
    try:
        filter_name = {p.Name: p.Value for p in doc.getArgs()}.get("FilterName", "")
        # A text file opens as a sheet too, but saved in its format it would be no workbook.
        if (not doc.supportsService("com.sun.star.sheet.SpreadsheetDocument")
                or filter_name.startswith("Text")):
            raise Failure("The template %s is no workbook." % template)
        check_fits(filter_name, cells)
        step("save the workbook beside %s" % target)
        doc.storeAsURL(uno.systemPathToFileUrl(os.path.abspath(target)),
                       props(FilterName=filter_name, Overwrite=True))
    finally:
        close(doc)


def fill(office, template, target, cells, step):
    save_template_as(office, template, target, cells, step)
    # The copy opened again for writing: a document opened read-only stays so after its save-as.
    step("open the new workbook again")
    doc = load(office, target)
    if doc is None:
        raise Failure("The new workbook could not be opened again.")
    try:
        step("write the cells")
        controller = doc.getCurrentController()
        sheet = controller.getActiveSheet() if controller is not None else None
        if sheet is None:
            sheet = doc.getSheets().getByIndex(0)
        for row, col, values in cell_runs(cells):
            span = sheet.getCellRangeByPosition(col - 1, row - 1, col - 2 + len(values), row - 1)
            # Strings go in as text and numbers as values: nothing is read as a formula.
            span.setDataArray((tuple(v if isinstance(v, str) else float(v) for v in values),))
        step("save the filled workbook")
        doc.store()
    finally:
        close(doc)


def run(job):
    if not isinstance(job, dict):
        raise Failure("The job is not a JSON object.")
    template, target = job.get("template"), job.get("target")
    if not isinstance(target, str) or not target:
        raise Failure("The job names no target file.")
    if not isinstance(template, str) or not template:
        raise Failure("The job names no template.")
    cells = job.get("cells", [])
    check_cells(cells)
    timeout = job.get("timeout", DEFAULT_TIMEOUT)
    if not isinstance(timeout, (int, float)) or timeout <= 0:
        timeout = DEFAULT_TIMEOUT
    deadline = time.monotonic() + timeout
    timed_out = threading.Event()
    with Office(deadline) as office:
        def give_up():
            timed_out.set()
            office.kill()
        watchdog = threading.Timer(max(0.0, deadline - time.monotonic()), give_up)
        watchdog.daemon = True
        watchdog.start()
        step = Steps()
        try:
            fill(office, template, target, cells, step)
        except Failure:
            raise
        except Exception as e:
            if timed_out.is_set():
                raise Failure("LibreOffice did not finish the workbook in %g seconds." % timeout)
            detail = (getattr(e, "Message", "") or str(e)).strip().splitlines()
            raise Failure("LibreOffice could not %s (%s)."
                          % (step.now, detail[0] if detail else type(e).__name__))
        finally:
            watchdog.cancel()


def main():
    # A stop from our caller goes through the cleanup that quits the office.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(EXIT_FAILED))
    try:
        job = json.load(sys.stdin)
    except ValueError as e:
        print("The job is not valid JSON: %s" % e, flush=True)
        return EXIT_FAILED
    try:
        run(job)
    except Failure as e:
        print(str(e), flush=True)
        return e.status
    return 0


if __name__ == "__main__":
    sys.exit(main())
