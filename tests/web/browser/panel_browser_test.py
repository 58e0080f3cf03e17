#!/usr/bin/env python3
"""The web panel in a real browser: Debian's headless Chromium, driven through
WebDriver, against the running program on the virtual receiver with a
recording trace. What a tap does is checked on the wire, as decoded by
telvaro-trace. Screenshots at phone and desktop size are left in --out.

Exit status 77 (skipped) when Chromium, its driver or Selenium is missing.
"""

import argparse
import base64
import hashlib
import os
import random
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
except ImportError:
    webdriver = None

ARGS = None
CHROMIUM = shutil.which("chromium")
DRIVER = shutil.which("chromedriver")

STORE = """[Flags]
NEW=1
BACK=145500
LOCK=1
Log=0
WavLog=0
[Settings]
Scan_speed=400
Scan_speed_from_and_up_to=400
Channel_scanspeed=400
Top_boundary=220000
Buttom_boundary=47000
Delay1=0
Delay2=0
FR_=-600
GUN=37490
[Channels(RX)]
$3=145500
[Channels(TX)]
$3=144900
[Channels(RX-cmt)]
$3=repeater
[Library]
$1=121500 - 121500 - tower
$2=156800 - 156800 - marine 16
[Port]
Device=sim
Trace={trace}
[Simulator]
Stations="145500 on"
[Web]
Enabled=1
{address}
{web}
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def password_hash(password, salt=b"browser-test", iterations=100000):
    """[Web] Password as the program stores it, made here independently."""
    key = hashlib.pbkdf2_hmac("sha256", password.encode(), salt, iterations, 32)
    return "pbkdf2-sha256${}${}${}".format(iterations, base64.b64encode(salt).decode(),
                                          base64.b64encode(key).decode())


def until(check, timeout=10.0, what="condition"):
    end = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.02)


class Telvaro:
    """The program on its own store, the virtual receiver and a trace."""

    def __init__(self, web="", default_address=False):
        self.dir = tempfile.mkdtemp(prefix="telvaro-web-")
        self.port = 8473 if default_address else free_port()
        address = "" if default_address else "Address=127.0.0.1:{}".format(self.port)
        self.trace = os.path.join(self.dir, "trace.vcd")
        self.store = os.path.join(self.dir, "Telvaro.ini")
        with open(self.store, "w") as f:
            f.write(STORE.format(trace=self.trace, address=address, web=web))
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=self.dir,
                   XDG_DATA_HOME=self.dir, XDG_RUNTIME_DIR=self.dir)
        self.proc = subprocess.Popen([ARGS.telvaro, "--config", self.store], cwd=self.dir, env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        until(self._listening, 20, "the web panel to listen")
        self.url = "http://127.0.0.1:{}/".format(self.port)

    def _listening(self):
        if self.proc.poll() is not None:
            raise AssertionError("telvaro ended with {}".format(self.proc.returncode))
        try:
            socket.create_connection(("127.0.0.1", self.port), 0.2).close()
            return True
        except OSError:
            return False

    def wire(self):
        """The loads and single writes so far, as telvaro-trace decodes them."""
        out = subprocess.run([ARGS.trace_tool, self.trace], capture_output=True, text=True).stdout
        return [line.split(" at ")[0] + (" " + line.split(", shown ")[1] if ", shown " in line else "")
                for line in out.splitlines() if not line.startswith("status")]

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        shutil.rmtree(self.dir, ignore_errors=True)


def browser(width, height, mobile):
    opts = webdriver.ChromeOptions()
    opts.binary_location = CHROMIUM
    for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
              "--window-size={},{}".format(width, height)):
        opts.add_argument(a)
    driver = webdriver.Chrome(service=Service(DRIVER), options=opts)
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})
    if mobile:
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
    return driver


def control(driver, label):
    """A control found as a user of a screen reader finds it: by its name."""
    return driver.find_element(By.CSS_SELECTOR, '[aria-label="{}"]'.format(label))


def led(driver):
    return driver.find_element(By.ID, "freq").text


def lamp_on(driver, ident):
    return "on" in driver.find_element(By.ID, ident).get_attribute("class").split()


def screenshot(driver, name):
    os.makedirs(ARGS.out, exist_ok=True)
    path = os.path.join(ARGS.out, name)
    driver.save_screenshot(path)
    return path


class PanelOnLoopback(unittest.TestCase):
    """Default settings: loopback, no password, transmit not allowed."""

    @classmethod
    def setUpClass(cls):
        cls.radio = Telvaro()
        cls.phone = browser(390, 844, True)

    @classmethod
    def tearDownClass(cls):
        cls.phone.quit()
        cls.radio.stop()

    def setUp(self):
        self.phone.get(self.radio.url)
        until(lambda: led(self.phone) != "------", what="the first state")

    def test_a_step_up_is_one_load_of_the_next_position(self):
        until(lambda: led(self.phone) == "145500", what="145500 shown")
        until(lambda: lamp_on(self.phone, "busy"), what="BUSY on the station")
        before = until(self.radio.wire, what="the start's load")
        control(self.phone, "Шаг вверх").click()
        until(lambda: led(self.phone) == "145505", what="145505 shown")
        until(lambda: not lamp_on(self.phone, "busy"), what="BUSY out off the station")
        until(lambda: len(self.radio.wire()) > len(before), what="the load on the wire")
        time.sleep(0.3)
        self.assertEqual(self.radio.wire()[len(before):], ["sent1 145505 kHz"])
        # and back onto the station: the lamp lights again
        control(self.phone, "Шаг вниз").click()
        until(lambda: lamp_on(self.phone, "busy"), what="BUSY back on")

    def test_b_a_typed_frequency_tunes(self):
        before = self.radio.wire()
        field = control(self.phone, "Частота для настройки, кГц")
        field.clear()
        field.send_keys("121500")
        control(self.phone, "Настроить").click()
        until(lambda: led(self.phone) == "121500", what="121500 shown")
        until(lambda: len(self.radio.wire()) > len(before), what="the load on the wire")
        self.assertEqual(self.radio.wire()[len(before):], ["sent1 121500 kHz"])
        self.assertFalse(lamp_on(self.phone, "busy"))
        # outside the band: the page says so, nothing goes out
        field.clear()
        field.send_keys("300000")
        control(self.phone, "Настроить").click()
        until(lambda: "диапазона" in self.phone.find_element(By.ID, "message").text, what="the refusal")
        self.assertEqual(self.radio.wire()[len(before):], ["sent1 121500 kHz"])
        field.clear()
        field.send_keys("145500")
        control(self.phone, "Настроить").click()
        until(lambda: lamp_on(self.phone, "busy"), what="BUSY on the station")

    def test_b2_a_channel_button_recalls_as_the_windows_button_does(self):
        field = control(self.phone, "Частота для настройки, кГц")
        field.clear()
        field.send_keys("121500")
        control(self.phone, "Настроить").click()
        until(lambda: led(self.phone) == "121500", what="121500 shown")
        self.assertFalse(control(self.phone, "Канал 3: repeater, 145500 кГц").get_attribute("disabled"))
        self.assertTrue(control(self.phone, "Канал 1: пусто").get_attribute("disabled"))
        before = self.radio.wire()
        control(self.phone, "Канал 3: repeater, 145500 кГц").click()
        until(lambda: led(self.phone) == "145500", what="the channel's frequency")
        until(lambda: self.phone.find_element(By.ID, "channel").text == "3", what="the channel shown")
        self.assertEqual(self.phone.find_element(By.ID, "comment").text, "repeater")
        until(lambda: len(self.radio.wire()) > len(before), what="the load on the wire")
        time.sleep(0.3)
        # the number button's recall: one load of the channel's receive frequency
        self.assertEqual(self.radio.wire()[len(before):], ["sent1 145500 kHz"])

    def test_c_no_transmit_button_unless_allowed(self):
        self.assertFalse(self.phone.find_element(By.ID, "txrow").is_displayed())

    def test_d_screenshots(self):
        until(lambda: lamp_on(self.phone, "busy"), what="BUSY on the station")
        print("screenshot:", screenshot(self.phone, "panel-390x844.png"))
        desk = browser(1366, 768, False)
        try:
            desk.get(self.radio.url)
            until(lambda: lamp_on(desk, "busy"), what="BUSY on the desktop page")
            print("screenshot:", screenshot(desk, "panel-1366x768.png"))
        finally:
            desk.quit()


    def test_e_the_scan_button_and_the_windows_lock(self):
        scan_state = lambda: self.phone.find_element(By.ID, "scanState").text
        self.assertEqual(scan_state(), "нет")
        field = control(self.phone, "Частота для настройки, кГц")
        field.clear()
        field.send_keys("121500")   # off the station, so the scan moves on
        control(self.phone, "Настроить").click()
        until(lambda: led(self.phone) == "121500", what="121500 shown")
        before = self.radio.wire()
        control(self.phone, "Scan").click()
        until(lambda: scan_state() == "по диапазону", what="the range scan running")
        until(lambda: len(self.radio.wire()) > len(before), what="the scan's loads")
        control(self.phone, "Шаг вверх").click()   # the window's controls are locked while it scans
        until(lambda: "Сейчас нельзя" in self.phone.find_element(By.ID, "message").text, what="the refusal")
        screenshot(self.phone, "scanning-390x844.png")
        control(self.phone, "Stop").click()
        until(lambda: scan_state() == "нет", what="the scan stopped")
        self.assertTrue(all(line.startswith("sent1") for line in self.radio.wire()[len(before):]))


    def test_f_the_library_is_searched_and_a_tap_tunes(self):
        self.phone.find_element(By.CSS_SELECTOR, "#library summary").click()
        search = control(self.phone, "Поиск в библиотеке")
        until(lambda: len(self.phone.find_elements(By.CSS_SELECTOR, "#libraryList button")) == 2, what="the library")
        search.send_keys("mar")
        until(lambda: len(self.phone.find_elements(By.CSS_SELECTOR, "#libraryList button")) == 1, what="the search")
        before = self.radio.wire()
        control(self.phone, "Настроить на 156800 кГц, marine 16").click()
        until(lambda: led(self.phone) == "156800", what="156800 shown")
        until(lambda: len(self.radio.wire()) > len(before), what="the load on the wire")
        self.assertEqual(self.radio.wire()[len(before):], ["sent1 156800 kHz"])
        screenshot(self.phone, "library-390x844.png")


class PanelWithPassword(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.radio = Telvaro("Password=" + password_hash("long enough"))
        cls.phone = browser(390, 844, True)

    @classmethod
    def tearDownClass(cls):
        cls.phone.quit()
        cls.radio.stop()

    def login(self, password):
        self.phone.get(self.radio.url)
        field = control(self.phone, "Пароль")
        field.send_keys(password)
        control(self.phone, "Войти").click()

    def test_login_refusals_and_the_wait(self):
        self.phone.get(self.radio.url)
        self.assertTrue(self.phone.current_url.endswith("/login"))
        self.login("wrong")
        until(lambda: "Неверный пароль" in self.phone.page_source, what="the refusal")
        for _ in range(4):
            self.login("wrong")
        until(lambda: "подождите" in self.phone.page_source, what="the wait")
        self.login("long enough")   # even the right one waits now
        until(lambda: "одождите" in self.phone.page_source, what="still waiting")
        self.assertTrue(self.phone.current_url.endswith("/login"))
        screenshot(self.phone, "login-390x844.png")

    def test_upgrade_from_another_origin_is_refused(self):
        host = "127.0.0.1:{}".format(self.radio.port)
        for origin, expected in (("http://evil.example", b" 403 "), ("http://" + host, b" 403 ")):
            # No session either way; another origin is refused before the session is looked at.
            with socket.create_connection(("127.0.0.1", self.radio.port), 5) as s:
                s.sendall(("GET /ws HTTP/1.1\r\nHost: {}\r\nOrigin: {}\r\nUpgrade: websocket\r\n"
                           "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").format(host, origin).encode())
                answer = s.recv(4096)
            self.assertIn(expected, answer.split(b"\r\n")[0], origin)


class PanelLogin(unittest.TestCase):
    def test_the_right_password_opens_the_panel(self):
        radio = Telvaro("Password=" + password_hash("long enough"))
        phone = browser(390, 844, True)
        try:
            phone.get(radio.url)
            control(phone, "Пароль").send_keys("long enough")
            control(phone, "Войти").click()
            until(lambda: phone.current_url == radio.url, what="the panel")
            until(lambda: led(phone) == "145500", what="the frequency")
            cookie = phone.get_cookie("telvaro_session")
            self.assertTrue(cookie["httpOnly"])
            self.assertEqual(cookie["sameSite"], "Strict")
        finally:
            phone.quit()
            radio.stop()


def listening_addresses(pid):
    """The TCP addresses process `pid` listens on, from /proc."""
    inodes = set()
    for fd in os.listdir("/proc/{}/fd".format(pid)):
        try:
            target = os.readlink("/proc/{}/fd/{}".format(pid, fd))
        except OSError:
            continue
        if target.startswith("socket:["):
            inodes.add(target[8:-1])
    found = []
    for table, width in (("/proc/net/tcp", 8), ("/proc/net/tcp6", 32)):
        with open(table) as f:
            for line in f.readlines()[1:]:
                cols = line.split()
                if cols[3] == "0A" and cols[9] in inodes:   # LISTEN
                    found.append(cols[1].split(":")[0])
    return found


def is_loopback(hex_address):
    if len(hex_address) == 8:
        return hex_address.endswith("7F")   # 127.x.x.x, little-endian
    return hex_address == "00000000000000000000000001000000"   # ::1


class Robustness(unittest.TestCase):
    def test_nothing_listens_beyond_loopback_by_default(self):
        with socket.socket() as probe:
            if probe.connect_ex(("127.0.0.1", 8473)) == 0:
                self.skipTest("port 8473 is taken on this machine")
        radio = Telvaro(default_address=True)   # switched on, at the default address
        try:
            addresses = listening_addresses(radio.proc.pid)
            self.assertTrue(addresses)
            self.assertTrue(all(is_loopback(a) for a in addresses), addresses)
        finally:
            radio.stop()

    def test_random_bytes_and_malformed_requests_leave_it_serving(self):
        radio = Telvaro()
        try:
            rng = random.Random(23)
            with socket.create_connection(("127.0.0.1", radio.port), 5) as s:
                try:
                    s.sendall(bytes(rng.getrandbits(8) for _ in range(1 << 20)))
                except OSError:
                    pass   # closed on us: that is an answer too
            for i in range(10000):
                junk = bytes(rng.getrandbits(8) for _ in range(rng.randrange(1, 40)))
                request = rng.choice([
                    b"GET /" + junk + b" HTTP/1.1\r\n\r\n",
                    junk + b"\r\n\r\n",
                    b"GET / HTTP/1.1\r\nHost: " + junk + b"\r\n\r\n",
                    b"POST /login HTTP/1.1\r\nContent-Length: " + junk + b"\r\n\r\n",
                    b"GET / HTTP/9.9\r\n" + junk + b"\n\n",
                ])
                with socket.create_connection(("127.0.0.1", radio.port), 5) as s:
                    try:
                        s.sendall(request)
                        if i % 100 == 0:   # now and then, wait for what it says
                            s.settimeout(0.2)
                            s.recv(4096)
                    except OSError:
                        pass
            self.assertIsNone(radio.proc.poll())
            def served():
                try:
                    with socket.create_connection(("127.0.0.1", radio.port), 5) as s:
                        s.sendall("GET / HTTP/1.1\r\nHost: 127.0.0.1:{}\r\n\r\n".format(radio.port).encode())
                        return s.recv(4096).startswith(b"HTTP/1.1 200 OK")
                except OSError:
                    return False
            # (connections it has not yet seen close may hold the 32 places a moment)
            until(served, 10, "the page served after the garbage")
        finally:
            radio.stop()


class HoldToTalk(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.radio = Telvaro("AllowTransmit=1")
        cls.phone = browser(390, 844, True)

    @classmethod
    def tearDownClass(cls):
        cls.phone.quit()
        cls.radio.stop()

    def test_press_and_release_are_the_switchs_writes(self):
        self.phone.get(self.radio.url)
        until(lambda: led(self.phone) == "145500", what="the frequency")
        ptt = control(self.phone, "Передача (держать)")
        before = until(self.radio.wire, what="the start's load")
        hold = ActionChains(self.phone).click_and_hold(ptt)
        hold.perform()
        until(lambda: lamp_on(self.phone, "tx"), what="TX lit")
        screenshot(self.phone, "transmit-390x844.png")
        time.sleep(2.5)   # held longer than the page's silence limit: the page keeps it
        self.assertTrue(lamp_on(self.phone, "tx"))
        ActionChains(self.phone).release(ptt).perform()
        until(lambda: not lamp_on(self.phone, "tx"), what="TX out")
        until(lambda: len(self.radio.wire()) >= len(before) + 3, what="the writes")
        self.assertEqual(self.radio.wire()[len(before):],
                         ["single write 8", "sent2 145500 kHz", "single write 0"])

    def test_closing_the_page_while_holding_unkeys(self):
        first = self.phone.current_window_handle
        self.phone.switch_to.new_window("tab")
        self.phone.get(self.radio.url)
        until(lambda: led(self.phone) == "145500", what="the frequency")
        before = self.radio.wire()
        ActionChains(self.phone).click_and_hold(control(self.phone, "Передача (держать)")).perform()
        until(lambda: len(self.radio.wire()) >= len(before) + 2, what="keyed")
        self.phone.close()
        self.phone.switch_to.window(first)
        until(lambda: len(self.radio.wire()) >= len(before) + 3, what="unkeyed")
        self.assertEqual(self.radio.wire()[len(before):],
                         ["single write 8", "sent2 145500 kHz", "single write 0"])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--telvaro", required=True)
    parser.add_argument("--trace-tool", required=True)
    parser.add_argument("--out", required=True)
    ARGS, rest = parser.parse_known_args()
    if webdriver is None or not CHROMIUM or not DRIVER:
        print("skipped: chromium, chromium-driver and python3-selenium are needed")
        sys.exit(77)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
