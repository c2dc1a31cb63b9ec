"""The page served from 127.0.0.1 and driven in headless Chromium, for the page's tests
and its benchmark. Nothing is fetched from beyond the loopback address."""
import contextlib
import functools
import http.server
import os
import shutil
import tempfile
import threading

SKIP = 77  # the exit status ctest reads as "skipped"


def missing():
    """What the browser tests need and this machine lacks, or None."""
    try:
        import selenium  # noqa: F401
    except ImportError:
        return "python3-selenium"
    if chromium() is None:
        return "chromium"
    if chromedriver() is None:
        return "chromium-driver"
    return None


def chromium():
    return os.environ.get("TALLOW_CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")


def chromedriver():
    return os.environ.get("TALLOW_CHROMEDRIVER") or shutil.which("chromedriver")


class _Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".js": "text/javascript", ".wasm": "application/wasm", ".mjs": "text/javascript"}

    def log_message(self, *args):
        pass


@contextlib.contextmanager
def serve(site):
    """The folder `site` served on 127.0.0.1 at a free port; yields the base URL."""
    handler = functools.partial(_Quiet, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_address[1]}/"
    finally:
        server.shutdown()
        server.server_close()
        thread.join()


@contextlib.contextmanager
def browser(downloads, width=1280, height=1000):
    """Headless Chromium with a new empty profile, saving downloads into `downloads`."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    profile = tempfile.mkdtemp(prefix="tallow-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = chromium()
    for arg in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                f"--user-data-dir={profile}", f"--window-size={width},{height}"):
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                              "download.prompt_for_download": False})
    driver = webdriver.Chrome(service=Service(executable_path=chromedriver()), options=options)
    try:
        driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        yield driver
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def open_page(driver, url, timeout=30):
    """Loads the page and waits until the module is running."""
    from selenium.webdriver.support.ui import WebDriverWait

    driver.get(url + "index.html")
    WebDriverWait(driver, timeout).until(
        lambda d: d.execute_script("return document.body.dataset.ready === 'true'"))
