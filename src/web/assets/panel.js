// The remote panel: state comes over one WebSocket, pushed by Telvaro on
// every change; every action goes back over it. No state is kept here
// beyond what was last pushed.
"use strict";

(function () {
  const $ = (id) => document.getElementById(id);
  const freq = $("freq"), busy = $("busy"), tx = $("tx"), link = $("link"), message = $("message");
  const band = $("band"), ptt = $("ptt"), txrow = $("txrow");
  const stepButtons = Array.from(document.querySelectorAll(".step"));
  let socket = null;
  let state = null;
  let retry = 500;
  let holding = false;
  let aliveTimer = null;

  const refusals = {
    range: "Частота вне диапазона.",
    locked: "Сейчас нельзя: идёт сканирование или передача, или окно программы занято.",
  };

  // A refusal stays a few seconds, whatever the state does meanwhile.
  let sayTimer = null;
  function say(text) {
    message.textContent = text;
    clearTimeout(sayTimer);
    sayTimer = setTimeout(() => { message.textContent = ""; }, 5000);
  }

  function send(obj) {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(obj));
  }

  function show(s) {
    state = s;
    const khz = Math.round(s.hz / 1000);
    freq.textContent = String(khz);
    freq.setAttribute("aria-label", "Частота " + khz + " кГц");
    busy.classList.toggle("on", s.busy);
    busy.setAttribute("aria-label", s.busy ? "BUSY: занято" : "BUSY: свободно");
    tx.classList.toggle("on", s.tx);
    tx.setAttribute("aria-label", s.tx ? "TX: передача" : "TX: приём");
    band.min = String(Math.round(s.lower / 1000));
    band.max = String(Math.round(s.upper / 1000));
    band.step = String(s.step / 1000);
    if (document.activeElement !== band) band.value = String(khz);
    for (const b of stepButtons) b.setAttribute("aria-checked", String(Number(b.dataset.hz) === s.step));
    txrow.hidden = !s.txAllowed;
    $("channel").textContent = s.channel;
    $("comment").textContent = s.comment;
    showChannels(s.channels, s.channel);
    const scanNames = { none: "нет", range: "по диапазону", fromto: "от-до", channel: "по каналам" };
    $("scanState").textContent = scanNames[s.scan] || s.scan;
    const scanButton = $("scan");
    const running = s.scan !== "none";
    scanButton.textContent = running ? "Stop" : "Scan";
    scanButton.setAttribute("aria-label", running ? "Stop" : "Scan");
    scanButton.classList.toggle("running", running);
    if (!s.tx && holding && !ptt.matches(":active")) ptt.classList.remove("held");
  }

  // The ten number buttons, made once and kept up to date.
  const channelBox = $("channelButtons");
  const channelButtons = [];
  for (let k = 1; k <= 10; ++k) {
    const b = document.createElement("button");
    b.type = "button";
    const num = document.createElement("span");
    num.className = "num";
    num.textContent = String(k);
    const cmt = document.createElement("span");
    cmt.className = "cmt";
    b.append(num, cmt);
    b.addEventListener("click", () => send({ t: "recall", k: k }));
    channelBox.append(b);
    channelButtons.push({ button: b, cmt: cmt });
  }
  function showChannels(list, shown) {
    for (const c of list || []) {
      const entry = channelButtons[c.n - 1];
      if (!entry) continue;
      const stored = c.rx > 0;
      const khz = Math.round(c.rx / 1000);
      entry.cmt.textContent = stored ? (c.comment || String(khz)) : "—";
      entry.button.disabled = !stored;
      entry.button.classList.toggle("current", String(c.n) === String(shown).trim());
      entry.button.setAttribute("aria-label", "Канал " + c.n + (stored ? ": " + (c.comment ? c.comment + ", " : "") +
                                khz + " кГц" : ": пусто"));
    }
  }

  function connect() {
    const scheme = location.protocol === "https:" ? "wss://" : "ws://";
    socket = new WebSocket(scheme + location.host + "/ws");
    socket.onopen = () => {
      retry = 500;
      if (library.open) send({ t: "library" });
      link.textContent = "на связи";
      link.classList.add("up");
    };
    socket.onmessage = (ev) => {
      let m;
      try { m = JSON.parse(ev.data); } catch (e) { return; }
      if (m.t === "state") show(m);
      else if (m.t === "library") showLibrary(m.entries);
      else if (m.t === "refused") say(refusals[m.why] || "Отказано.");
    };
    socket.onclose = () => {
      link.textContent = "нет связи";
      link.classList.remove("up");
      release();
      // A login that ran out shows the login page again.
      setTimeout(() => {
        fetch("/", { redirect: "manual", cache: "no-store" }).then((r) => {
          if (r.type === "opaqueredirect") location.assign("/login");
          else connect();
        }, () => setTimeout(connect, retry));
      }, retry);
      retry = Math.min(retry * 2, 5000);
    };
  }

  // ---- tuning
  $("down").addEventListener("click", () => send({ t: "step", dir: -1 }));
  $("up").addEventListener("click", () => send({ t: "step", dir: 1 }));
  for (const b of stepButtons) b.addEventListener("click", () => send({ t: "setStep", hz: Number(b.dataset.hz) }));
  band.addEventListener("change", () => send({ t: "tune", hz: Number(band.value) * 1000 }));
  $("typed").addEventListener("submit", (ev) => {
    ev.preventDefault();
    const text = $("typedFreq").value.trim().replace(",", ".");
    const khz = Number(text);
    if (!text || !Number.isFinite(khz)) { say("Введите частоту в кГц, например 145500."); return; }
    send({ t: "tune", hz: Math.round(khz * 1000) });
  });

  $("scan").addEventListener("click", () => send({ t: "scan" }));

  // ---- the library: fetched when shown, filtered here, a tap tunes
  const library = $("library"), search = $("librarySearch"), libraryList = $("libraryList");
  let libraryEntries = [];
  function showLibrary(entries) {
    libraryEntries = entries || [];
    filterLibrary();
  }
  function filterLibrary() {
    const words = search.value.trim().toLowerCase();
    libraryList.replaceChildren();
    for (const e of libraryEntries) {
      const khz = Math.round(e.rx / 1000);
      const text = khz + " " + e.comment;
      if (words && !text.toLowerCase().includes(words)) continue;
      const li = document.createElement("li");
      const b = document.createElement("button");
      b.type = "button";
      const f = document.createElement("span");
      f.className = "khz";
      f.textContent = String(khz);
      b.append(f, document.createTextNode(e.comment));
      b.setAttribute("aria-label", "Настроить на " + khz + " кГц" + (e.comment ? ", " + e.comment : ""));
      b.addEventListener("click", () => send({ t: "tune", hz: e.rx }));
      li.append(b);
      libraryList.append(li);
    }
  }
  library.addEventListener("toggle", () => { if (library.open) send({ t: "library" }); });
  search.addEventListener("input", filterLibrary);

  // ---- hold to talk: on while held, off on release, when hidden, when the socket goes
  function press(ev) {
    if (ev) ev.preventDefault();
    if (holding) return;
    holding = true;
    ptt.classList.add("held");
    send({ t: "ptt", on: true });
    aliveTimer = setInterval(() => send({ t: "alive" }), 500);
  }
  function release() {
    if (!holding) return;
    holding = false;
    ptt.classList.remove("held");
    clearInterval(aliveTimer);
    send({ t: "ptt", on: false });
  }
  ptt.addEventListener("pointerdown", (ev) => { ptt.setPointerCapture(ev.pointerId); press(ev); });
  ptt.addEventListener("pointerup", release);
  ptt.addEventListener("pointercancel", release);
  ptt.addEventListener("lostpointercapture", release);
  ptt.addEventListener("contextmenu", (ev) => ev.preventDefault());
  ptt.addEventListener("keydown", (ev) => {
    if ((ev.key === " " || ev.key === "Enter") && !ev.repeat) press(ev);
  });
  ptt.addEventListener("keyup", (ev) => { if (ev.key === " " || ev.key === "Enter") release(); });
  ptt.addEventListener("blur", release);
  document.addEventListener("visibilitychange", () => { if (document.hidden) release(); });
  window.addEventListener("pagehide", release);

  connect();
})();
