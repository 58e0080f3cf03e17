#!/usr/bin/python3
"""Drives CHIRP's own generic CSV driver without a display.

  chirp_probe.py save-sample FILE   five channels (the reference sample)
  chirp_probe.py save-mixed FILE    a list with rows Telvaro takes and skips
  chirp_probe.py load FILE          one line per memory CHIRP reads, then errors

Debian 12's CHIRP opens files with mode "rU", which Python 3.11 removed; the
shim below drops the "U" for that one module so CHIRP's own parser still runs.
"""
import builtins
import logging
import sys

builtins.__dict__.setdefault('_', lambda s: s)      # newer CHIRP expects gettext _()
logging.basicConfig(level=logging.ERROR, format='LOG %(message)s')
from chirp import chirp_common, directory            # noqa: E402
from chirp.drivers import generic_csv                # noqa: E402


def _open(f, mode='r', *a, **k):
    if 'U' in mode:
        mode, k['newline'] = mode.replace('U', ''), ''
    return builtins.open(f, mode, *a, **k)


generic_csv.open = _open


def mem(num, rx, tx, name, comment='', mode='FM', tmode='', rtone=88.5, ctone=88.5, dtcs=23):
    """rx/tx in Hz, tx None = TX off."""
    m = chirp_common.Memory()
    m.number, m.freq, m.name, m.comment, m.mode = num, rx, name, comment, mode
    m.tmode, m.rtone, m.ctone, m.dtcs = tmode, rtone, ctone, dtcs
    if tx is None:
        m.duplex, m.offset = 'off', 0
    elif tx == rx:
        m.duplex, m.offset = '', 0
    elif abs(tx - rx) > 70000000:
        m.duplex, m.offset = 'split', tx
    else:
        m.duplex, m.offset = ('-' if tx < rx else '+'), abs(tx - rx)
    return m


SAMPLE = [
    mem(1, 145500000, 144900000, 'DB0XYZ', 'RX 145.500 TX 144.900'),
    mem(2, 145500000, 145500000, 'S20', 'simplex'),
    mem(3, 162550000, None, 'WX1', 'RX only'),
    mem(4, 50100000, 144100000, 'X-BAND', 'odd split > 70 MHz'),
    mem(5, 145525000, 145525000, 'Zürich, "Nord"', 'utf-8 + quoting'),
]

def mixed():
    return [
        mem(1, 145600000, 145000000, 'DB0ABC', 'needs a tone', tmode='Tone', rtone=94.8),
        mem(2, 145500000, 145500000, 'S20'),
        mem(3, 145612500, 145012500, 'DB0NB', '12.5 kHz raster'),
        mem(4, 439100000, 431500000, 'DB0UHF', '70 cm'),
        mem(5, 118100000, 118100000, 'TOWER', 'air band', mode='AM'),
        mem(6, 162550000, None, 'WX1', 'receive only'),
        mem(7, 145725000, 145125000, 'Repeater Berlin-Alexanderplatz Fernsehturm'),
        mem(8, 145500000, 145500000, 'S20 again'),
        mem(9, 145375000, 144775000, 'DSTAR', mode='DV'),
        mem(10, 50100000, 144100000, 'X-BAND'),
        mem(11, 145650000, 145050000, 'DCS RPT', tmode='DTCS', dtcs=23),
        mem(12, 144800000, 144800000, 'APRS', 'already in the library'),
    ]


def save(fn, memories):
    r = generic_csv.CSVRadio(None)
    r.erase_memory(0)                                # drop CHIRP's default 146.010 entry
    for m in memories:
        r.set_memory(m)
    r.save(fn)


def load(fn):
    r = directory.get_radio_by_image(fn)             # same path as File > Open
    lo, hi = r.get_features().memory_bounds
    for n in range(lo, hi + 1):
        m = r.get_memory(n)
        if not m.empty:
            print('%d|%s|%s|%s|%s|%s|%s' % (m.number, chirp_common.format_freq(m.freq), m.duplex,
                                          chirp_common.format_freq(m.offset), m.mode, m.tmode, m.name))
    print('errors=%r' % (r.errors,))


if __name__ == '__main__':
    cmd, fn = sys.argv[1:3]
    if cmd == 'save-sample':
        save(fn, SAMPLE)
    elif cmd == 'save-mixed':
        save(fn, mixed())
    elif cmd == 'load':
        load(fn)
    else:
        sys.exit('unknown command ' + cmd)
