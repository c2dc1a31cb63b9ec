"""The record inspector in headless Chromium, held to the native tool: the template part
against `tallow template layout`, record files against `tallow record unpack --jsonl`, an
edit saved by the download button against `tallow record set`, the fields part against
`tallow field get`; the page at 320 px wide. Screenshots of each part go into the build
folder (web-screenshots/)."""
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

SITE = os.environ.get("TALLOW_WEB_SITE", "build/web")
CLI = os.environ.get("TALLOW_CLI", "build/cli/tallow")
SHOTS = os.path.join(os.environ.get("TALLOW_BINARY_DIR", "build"), "web-screenshots")


def tallow(*args, input=None, check=True):
    r = subprocess.run([CLI, *args], input=input, capture_output=True)
    if check and r.returncode != 0:
        raise AssertionError(f"tallow {' '.join(args)}: {r.stderr.decode()}")
    return r


def stream_records(stream):
    """The records of a stream, each without its length word."""
    records, at = [], 0
    while at < len(stream):
        n = stream[at] | stream[at + 1] << 8
        records.append(stream[at + 2:at + 2 + n])
        at += 2 + n
    return records


def stream_of(records):
    return b"".join(bytes([len(r) & 255, len(r) >> 8]) + r for r in records)


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.downloads = os.path.join(cls.work.name, "downloads")
        os.makedirs(cls.downloads)
        os.makedirs(SHOTS, exist_ok=True)
        cls.server = browser.serve(SITE)
        cls.url = cls.server.__enter__()
        cls.session = browser.browser(cls.downloads)
        cls.driver = cls.session.__enter__()
        browser.open_page(cls.driver, cls.url)

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)
        cls.server.__exit__(None, None, None)
        cls.work.cleanup()

    # ---- helpers ----------------------------------------------------------------------
    def by_id(self, id):
        from selenium.webdriver.common.by import By
        return self.driver.find_element(By.ID, id)

    def type_into(self, id, text):
        """Replaces the control's text as a person would, key by key."""
        from selenium.webdriver.common.keys import Keys
        element = self.by_id(id)
        element.send_keys(Keys.CONTROL, "a")
        element.send_keys(Keys.DELETE)
        if text:
            element.send_keys(text)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def table_cells(self, id, cell="td"):
        """The text of each tbody row's cells, whitespace kept."""
        return self.js(f"""return [...document.querySelectorAll('#{id} tbody tr')].map(
            tr => [...tr.querySelectorAll('{cell}')].map(c => c.textContent));""")

    def write(self, name, data):
        path = os.path.join(self.work.name, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def open_file(self, path):
        self.by_id("record-file").send_keys(path)
        name = os.path.basename(path)
        self.wait(lambda: self.by_id("records-status").text.startswith(name + ":"))

    def wait(self, condition, timeout=20):
        from selenium.webdriver.support.ui import WebDriverWait
        WebDriverWait(self.driver, timeout).until(lambda d: condition())

    def shot(self, section_heading, name):
        self.js("document.getElementById(arguments[0]).scrollIntoView()", section_heading)
        element = self.js("return document.getElementById(arguments[0]).closest('section')", section_heading)
        element.screenshot(os.path.join(SHOTS, name))

    # ---- the template part ------------------------------------------------------------
    def test_layout_is_template_layouts(self):
        for tmpl in ["%&!#@$*10$", "%$*3A2$", "R3A2%&", "A3$,#", "X12%", "R2 %", "%Q$", "r2a2$*4"]:
            self.type_into("template", tmpl)
            run = tallow("template", "layout", "--", tmpl, check=False)
            assert run.returncode in (0, 1), run.stderr  # 1: a template that stops early, with a warning
            expected = run.stdout.decode()
            host = expected.split("\nhost record: ")[1].split("\n\n")[0]
            items = []
            for offset, size, type_, first, last, piece in re.findall(
                    r"^ +(\d+) +(\d+) +(\S+) +(\d+)(?:-(\d+))? +(\d+)", host, re.M):
                for n in range(int(first), int(last or first) + 1):
                    items.append([str(n), type_, offset, size, piece])
            rows = self.table_cells("layout")
            self.assertEqual([r[:4] + [r[4]] for r in rows], items, tmpl)
            stop = re.search(r"the template stops at position (\d+)", expected)
            status = self.by_id("template-status").text
            if stop:
                self.assertTrue(status.startswith(f"stops at position {stop.group(1)}: "), (tmpl, status))
            else:
                self.assertEqual(status, "valid", tmpl)
            boxes = self.js("return document.querySelectorAll('#layout-picture .item').length")
            self.assertGreaterEqual(boxes, len(items), tmpl)
        self.type_into("template", "%$*3A2$&")
        self.shot("template-heading", "template.png")

    # ---- the records part -------------------------------------------------------------
    def check_records(self, tmpl, path, data):
        """The table holds, row for row, what record unpack --jsonl writes; a damaged
        record's row names its offset and the meaning the tool gives."""
        self.type_into("template", tmpl)
        self.open_file(path)
        r = tallow("record", "unpack", "-t", tmpl, "--jsonl", input=data, check=False)
        rows = self.table_cells("records")
        if "a single record" in self.by_id("records-status").text:  # the tool's --json of one record
            items = json.loads(tallow("record", "unpack", "-t", tmpl, "--json", input=data).stdout)
            self.assertEqual(rows, [[json.dumps(i["value"], ensure_ascii=False) for i in items]])
            return rows
        lines = r.stdout.decode().splitlines()
        self.assertEqual(["[" + ",".join(row) + "]" for row in rows[:len(lines)]], lines)
        if r.returncode != 0:
            offset, message = re.match(r"tallow: record \d+ at byte (\d+): (.*)", r.stderr.decode()).groups()
            self.assertEqual(rows[len(lines)], [f"byte {offset}: {message}"])
        return rows

    def test_record_files_are_unpacks(self):
        rows = "\n".join(f"{i},{w},{i * 1.25},{i}.{abs(i):04d}" for i, w in enumerate(
            ["alpha", "beta", "", "Zürich", "a b c", "tab\tin"], start=-2)) + "\n"
        tmpl = "%$!@"
        stream = tallow("record", "pack", "-t", tmpl, "--rows", "-d", ",", input=rows.encode()).stdout
        self.check_records(tmpl, self.write("rows.bin", stream), stream)
        self.assertIn("a stream of 6 records", self.by_id("records-status").text)
        # damaged: the last record's string claims more bytes than it has
        damaged = stream + bytes([6, 0, 1, 0, 9, 0, 65, 66])
        rows = self.check_records(tmpl, self.write("damaged.bin", damaged), damaged)
        self.assertEqual(len(rows), 7)
        self.assertIn("1 damaged", self.by_id("records-status").text)
        # one record alone
        single = tallow("record", "pack", "-t", "%$*5$", "7", "AB", "hello").stdout
        self.check_records("%$*5$", self.write("one.rec", single), single)
        self.assertIn("a single record of 13 bytes", self.by_id("records-status").text)
        # pasted hex
        self.type_into("record-hex", single.hex(" "))
        self.wait(lambda: self.by_id("records-status").text.startswith("record.bin:"))
        self.assertEqual(self.table_cells("records"), [["7", '"AB   "', '"hello"']])
        # a record with bytes after its last item says so
        self.check_records("%$*5", self.write("long.rec", single), single)
        self.assertIn("bytes after the last item are not described by the template", self.by_id("records-status").text)

    def test_selecting_a_value_marks_its_bytes(self):
        single = tallow("record", "pack", "-t", "%$*5$", "7", "AB", "hello").stdout
        self.type_into("template", "%$*5$")
        self.open_file(self.write("mark.rec", single))
        cell = self.js("return document.querySelector('#records tbody td[data-item=\"3\"]')")
        cell.click()
        self.assertEqual(self.js("return document.querySelector('#hex mark').textContent"), "05 00 68 65 6c 6c 6f")
        # the keyboard moves the selection
        from selenium.webdriver.common.keys import Keys
        self.driver.switch_to.active_element.send_keys(Keys.ARROW_LEFT)
        self.assertEqual(self.js("return document.querySelector('#hex mark').textContent"), "02 00 41 42")

    def test_keyboard_alone_selects_and_edits(self):
        from selenium.webdriver.common.keys import Keys
        tmpl = "%$"
        path = self.write("keys.rec", tallow("record", "pack", "-t", tmpl, "5", "hello").stdout)
        self.type_into("template", tmpl)
        self.open_file(path)
        self.by_id("record-kind").send_keys(Keys.TAB)  # into the table: its first value
        active = self.driver.switch_to.active_element
        self.assertEqual(active.get_attribute("data-item"), "1")
        active.send_keys(Keys.ARROW_RIGHT)
        active = self.driver.switch_to.active_element
        self.assertEqual(active.get_attribute("data-item"), "2")
        self.assertEqual(self.js("return document.querySelector('#hex mark').textContent"), "05 00 68 65 6c 6c 6f")
        active.send_keys(Keys.ENTER)
        active = self.driver.switch_to.active_element
        active.send_keys(Keys.CONTROL, "a")
        active.send_keys('"hi"', Keys.ENTER)
        self.wait(lambda: "item 2: stored" in self.by_id("edit-status").text)
        self.assertEqual(self.table_cells("records"), [["5", '"hi"']])
        self.assertEqual(self.js("return document.querySelector('#hex mark').textContent"), "02 00 68 69")
        # Escape leaves a value as it was
        active = self.driver.switch_to.active_element
        active.send_keys(Keys.ENTER)
        self.driver.switch_to.active_element.send_keys("junk", Keys.ESCAPE)
        self.assertEqual(self.table_cells("records"), [["5", '"hi"']])

    def edit(self, record, item, text):
        from selenium.webdriver.common.keys import Keys
        cell = self.js(f"return document.querySelector('#records tbody tr[data-record=\"{record}\"] td[data-item=\"{item}\"]')")
        cell.click()
        cell.send_keys(Keys.ENTER)
        active = self.driver.switch_to.active_element
        active.send_keys(Keys.CONTROL, "a")
        active.send_keys(text)
        active.send_keys(Keys.ENTER)

    def download(self, name):
        target = os.path.join(self.downloads, name)
        if os.path.exists(target):
            os.remove(target)
        self.by_id("download").click()
        self.wait(lambda: os.path.exists(target) and not os.path.exists(target + ".crdownload"))
        time.sleep(0.2)
        with open(target, "rb") as f:
            return f.read()

    def test_edits_download_as_record_set_makes_them(self):
        tmpl = "%$*5@"
        stream = tallow("record", "pack", "-t", tmpl, "--rows", "-d", ",",
                        input=b"1,ab,1.5\n2,cd,2.25\n3,ef,-3\n").stdout
        self.type_into("template", tmpl)
        self.open_file(self.write("edit.bin", stream))
        self.edit(1, 2, '"xyz"')
        self.wait(lambda: "stored" in self.by_id("edit-status").text)
        self.edit(2, 3, '"12.3456"')
        self.wait(lambda: "item 3: stored" in self.by_id("edit-status").text)
        self.assertEqual(self.table_cells("records")[1], ["2", '"xyz  "', '"2.25"'])
        records = stream_records(stream)
        one = self.write("r1.rec", records[1])
        records[1] = tallow("record", "set", "-t", tmpl, "-n", "2", "xyz", one, "--force").stdout
        two = self.write("r2.rec", records[2])
        records[2] = tallow("record", "set", "-t", tmpl, "-n", "3", "12.3456", two, "--force").stdout
        self.assertEqual(self.download("edit.bin"), stream_of(records))
        self.shot("records-heading", "records.png")
        # a refused value says why and changes nothing
        self.edit(0, 1, "70000")
        self.wait(lambda: "out of range" in self.by_id("edit-status").text)
        self.assertEqual(self.download("edit.bin"), stream_of(records))
        # a single record
        single = tallow("record", "pack", "-t", "%$", "5", "hello").stdout
        self.type_into("template", "%$")
        path = self.write("single.rec", single)
        self.open_file(path)
        self.edit(0, 2, "a longer string")
        self.wait(lambda: "item 2: stored" in self.by_id("edit-status").text)
        expected = tallow("record", "set", "-t", "%$", "-n", "2", "a longer string", path, "--force").stdout
        self.assertEqual(self.download("single.rec"), expected)

    # ---- the fields part --------------------------------------------------------------
    def test_fields_are_field_gets(self):
        lines = "name,moons,rings\nJupiter,95,yes\nSaturn,146,yes\nMars,2\n,,\nVenus"
        self.type_into("lines", lines)
        for delimiter, escapes, field_list in [(",", False, "1,3"), (",", False, "2-"), (",", False, "L"),
                                               ("s,", False, "1"), (r"\x2c", True, "-2")]:
            if self.by_id("escapes").is_selected() != escapes:
                self.by_id("escapes").click()
            self.type_into("delimiter", delimiter)
            self.type_into("field-list", field_list)
            args = ["field", "get", "-n", field_list] + (["-e"] if escapes else []) + ["-d", delimiter]
            expected = tallow(*args, input=lines.encode()).stdout.decode()
            self.assertEqual(self.js("return document.getElementById('fields-out').textContent"), expected, field_list)
        self.type_into("field-list", "4-2")
        self.assertIn("bad field list", self.by_id("fields-status").text)
        if self.by_id("escapes").is_selected():
            self.by_id("escapes").click()
        self.type_into("delimiter", ",")
        self.type_into("field-list", "1,3")
        self.shot("fields-heading", "fields.png")

    # ---- the page at 320 px -------------------------------------------------------------
    def test_narrow_screen(self):
        # a headless window has a least width of its own: the viewport is set instead
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": 320, "height": 900, "deviceScaleFactor": 1, "mobile": False})
        try:
            self.type_into("template", "%&$*10A2$")
            width = self.js("return document.documentElement.clientWidth")
            scroll = self.js("return document.documentElement.scrollWidth")
            self.assertLessEqual(scroll, width + 1)  # wide tables scroll in their own box
            labels = self.js("""return [...document.querySelectorAll('input, select, textarea')]
                .filter(e => !e.labels || e.labels.length === 0).map(e => e.id)""")
            self.assertEqual(labels, [])
            self.js("window.scrollTo(0, 0)")
            self.driver.save_screenshot(os.path.join(SHOTS, "narrow.png"))
        finally:
            self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_whole_page_screenshot(self):
        tmpl = "%$*5@"
        stream = tallow("record", "pack", "-t", tmpl, "--rows", "-d", ",",
                        input=b"2,Mars,12.5\n95,Io,-3.25\n146,Titan,0\n").stdout
        self.type_into("template", tmpl)
        self.type_into("record-hex", "")
        self.open_file(self.write("planets.bin", stream))
        self.js("document.querySelector('#records tbody td[data-item=\"2\"]').click()")
        self.js("window.scrollTo(0, 0)")
        self.driver.set_window_size(1100, 1500)
        try:
            self.driver.save_screenshot(os.path.join(SHOTS, "page.png"))
        finally:
            self.driver.set_window_size(1280, 1000)


if __name__ == "__main__":
    lack = browser.missing()
    if lack:
        print(f"web page tests skipped: {lack} is not installed (scripts/deps.sh web)")
        sys.exit(browser.SKIP)
    unittest.main(verbosity=2)
