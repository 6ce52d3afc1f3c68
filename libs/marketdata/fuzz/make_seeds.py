#!/usr/bin/env python3
"""Writes the seed corpora of the reader fuzz targets: small well-formed vendor
folders built from the file layouts, plus a few damaged variants. Each seed is
the fuzz input layout: every file but the last as a 16-bit length and its
bytes, the last file as the rest. Run from this folder; the seeds are kept in
the repository and replayed by the tests."""
import os
import struct


def mbf(v):
    if v == 0:
        return b"\0\0\0\0"
    bits = struct.unpack("<I", struct.pack("<f", v))[0]
    sign, exponent, mantissa = bits >> 31, (bits >> 23) & 0xFF, bits & 0x7FFFFF
    return bytes([mantissa & 0xFF, (mantissa >> 8) & 0xFF, ((mantissa >> 16) & 0x7F) | (sign << 7), exponent + 2])


def text(s, width, pad=b" "):
    s = s.encode() if isinstance(s, str) else s
    return (s + pad * width)[:width]


def seed(*files):
    out = b""
    for f in files[:-1]:
        out += struct.pack("<H", len(f)) + f
    return out + files[-1]


def write(target, name, data):
    os.makedirs(os.path.join("corpus", target), exist_ok=True)
    with open(os.path.join("corpus", target, name), "wb") as f:
        f.write(data)


def csi():
    rec = text("1", 4) + text("INTL BUSINESS MACH", 20) + b"D" + b"    " + b" 2" + text("", 5) + b"  " + b"S" + b"N" \
        + text("", 5) + text("IBM", 6) + b"0" + text("", 12)
    master = rec + text("9999", 64)
    header = mbf(0) + bytes([3, 0, 0, 0x81]) + mbf(150.25) + mbf(0) + mbf(1050103) + mbf(1050104) + bytes(8)
    def record(date, dow, price):
        return mbf(date) + bytes([dow]) + struct.pack("<HHHH", price, price + 50, price - 50, price) + bytes(4) \
            + struct.pack("<HB", 7000, 1) + struct.pack("<HB", 5, 0) + bytes(6) + bytes([0x40, 0, 0x01])
    data = header + record(1050103, 1, 12345) + record(1050104, 2, 12400) + record(1050105, 6, 100)
    write("csi", "folder", seed(master, data))
    write("csi", "no_end_record", seed(rec, data[:40]))


def aiq():
    header = text("IBM", 8) + text("INTL", 35) + b"\0" + b"D" + b"D" + bytes(26) + struct.pack("<HHH", 9135, 9145, 9145)
    header = header.ljust(512, b"\0")
    block = b""
    for i in range(8):
        block += struct.pack("<HBHBHBHBI", 123, 45, 124, 0, 122, 50, 123, 10, 1000 + i)
    write("aiq", "format_d", header + bytes(512) + block.ljust(512, b"\0"))
    header_i = bytearray(header)
    header_i[44] = ord("I")
    header_i[74:76] = struct.pack("<H", 32767)
    write("aiq", "format_i_long", bytes(header_i) + bytes(512) + (struct.pack("<IIIII", 1, 2, 3, 4, 5) * 3).ljust(512, b"\0"))


def ct():
    master = struct.pack("<HH", 2, 2) + bytes(45) + struct.pack("<I", 0)
    for number, fields, name, period, symbol in ((1, 7, "INTL BUS MACH", b"D", "IBM"), (2, 8, "ES MINI", b"I", "")):
        master += bytes([number]) + struct.pack("<H", 101) + bytes([4 * fields, fields]) + bytes(2) + text(name, 16) \
            + bytes(2) + mbf(1050103) + mbf(1050104) + period + bytes(2) + text(symbol, 14) + b"  \0"
    data = struct.pack("<HH", 0, 3) + bytes(24)
    for date in (1050103, 1050104):
        data += mbf(date) + mbf(10) + mbf(10500) + mbf(9) + mbf(10.5) + mbf(1000) + mbf(77)
    dop = b'"DATE",0,0\r\n"OPEN",5,5\r\n"HIGH",5,5\r\n"LOW",5,5\r\n"CLOSE",5,-3\r\n"VOL",0,0\r\n"OI",0,0\r\n\x1a'
    write("ct", "seven_fields", seed(dop, master, data))
    write("ct", "no_description", seed(b"", master, data[:40]))


def dj():
    mapinfo = bytes(45) + struct.pack("<h", 1)
    mapinfo = mapinfo.ljust(71, b"\0")
    entry = text("IBM", 8) + b"S" + b" " + b"3" + b" " + struct.pack("<HH", 100, 200) + bytes(4) + text("INTL BUS", 15) \
        + bytes(12) + b"D" + text("NYS", 3) + bytes(17) + struct.pack("<h", 1)
    mapinfo += entry.ljust(71, b"\0")
    records = b"".join(struct.pack("<h", d) + bytes(12) for d in (17000, 17001, 17004))
    write("dj", "one_item", seed(mapinfo, records))
    write("dj", "count_past_end", seed(mapinfo[:45] + struct.pack("<h", 300) + mapinfo[47:], records[:20]))


def tc():
    basename = b"TC lists\nAITEM\nBOTHER\n"
    header = text("ALPHA CORP", 22) + bytes(2) + struct.pack("<h", 300) + bytes([7])
    header = header.ljust(48, b"\0")
    records = b""
    for date in (105, 1050105):
        records += mbf(date) + mbf(12.5) + mbf(11.5) + mbf(12.25) + mbf(1000) + mbf(12) + mbf(99)
    write("tc", "seven_fields", seed(basename, header + records))
    old = text("OLD", 22) + bytes(2) + struct.pack("<h", 100) + bytes([0])
    write("tc", "old_format", seed(basename, old.ljust(48, b"\0") + records[:30]))


def es():
    hours = (bytes([2]) + text("ES", 10, b"\0") + bytes([7])).ljust(48, b"\0")
    records = b""
    for date in (1050103, 50104):
        records += struct.pack("<iffffii", date, 10131, 10200, 10100, 10131, 500, 930)
    write("es", "fractions", seed(hours, records))
    write("es", "partial_record", seed(hours[:30], records[:40]))


def tt():
    data = struct.pack("<h", -13) + bytes(14)
    for date in (36200, 36300):
        data += struct.pack("<HHHHHHBHB", date, 809, 1000, 800, 900, 7000, 1, 5, 0)
    write("tt", "eighths", data)
    write("tt", "header_only", struct.pack("<h", 2) + bytes(14))


def mt():
    line = b"CL  CRUDE OIL".ljust(48) + b"-1  " + b" 3"
    ccmaster = b"\n" + line + b"\r\nSB  SUGAR\n"
    data = b"".join(struct.pack("<hffffff", 8400 + i, 10, 12, 9, 11, 500, 70) for i in range(3))
    write("mt", "contract_line", seed(ccmaster, data))
    write("mt", "no_list", seed(b"", data[:30]))


def fs():
    def header(start, size, fraction, flags):
        return (struct.pack("<iI", 0, start) + bytes(14) + bytes([size]) + bytes(15) + bytes([fraction]) + bytes(2)
                + bytes([flags])).ljust(164, b"\0")
    data = header(164, 16, 1, 1) + b"".join(bytes(4) + struct.pack("<H", 38355 + i) + bytes(2)
                                            + struct.pack("<HHHH", 100, 110, 90, 105) for i in range(2))
    companion = header(164, 16, 0, 2) + b"".join(bytes(4) + struct.pack("<H", 38355 + i) + bytes(2)
                                                 + struct.pack("<II", 100000, 7) for i in range(2))
    fractions = struct.pack("<ii", 2, 80) + bytes(3 * 80)
    write("fs", "with_companion", seed(fractions, companion, data))
    wide = header(164, 24, 0, 2) + bytes(4) + struct.pack("<H", 38355) + bytes(2) + struct.pack("<IIII", 7, 8, 6, 7)
    write("fs", "wide_no_companion", seed(b"", b"", wide))


def text_formats():
    layout = (b"delimit  = ,\r\nskip     = 1\r\ndt       = 1\r\nti       = 2\r\nop       = 3\r\n"
              b"hi       = 4\r\nlo       = 5\r\ncl       = 6\r\nvol      = 7\r\noi       = 0\r\n"
              b"dtformat = MM_DD_CCYY\r\ntiformat = HH_MM\r\next      = dat\r\ncf       = 2\r\n")
    csv = b"SP,5,FormatCode=16\r\nDate,Time,Open,High,Low,Close,Vol\r\n01/05/2005,09:30,1.5,2.25,1,2,3\r\n"
    dat = (b"Date,Time,Open,High,Low,Close,Vol\r\n01/05/2005,09:30,1.5,2.25,1,2,3\r\n"
           b"01/05/2005,09:35,,2.5,1,2.25,4\r\n01/06/2005,09:30,2,3,1.5,2.5,5\r\n\x1a")
    write("text", "layout", seed(layout, csv, dat))
    blanks = b"delimit = _\nskip = 0\ndt = 1\nti = 2\nop = 3\nhi = 4\nlo = 5\ncl = 6\ndtformat = YYMMDD\ntiformat = HHMM\n"
    write("text", "blanks", seed(blanks, csv, b"min = 5\nticks = 3\nx\n050103 0930 1 2 0.5 1.5 7\n050103 0935 1 2 0.5 1.5 7\n"))


def patched(data, offset, value):
    """`data` with the little-endian bytes of `value` (a bytes object) at `offset`."""
    data = bytearray(data)
    data[offset:offset + len(value)] = value
    return bytes(data)


def edges():
    """Seeds where the damage walk of the tests ends: a count, width or offset
    at 0, 1, its largest or a negative value, a date that names no day or goes
    back, a file cut inside a record, so that fuzzing starts from them."""
    # CT: a zero width byte with 255 fields (records of 1,020 bytes); a count
    # past the file; a record dated 0 between two good ones.
    master = struct.pack("<HH", 1, 1) + bytes(45) + struct.pack("<I", 0)
    master += bytes([1]) + struct.pack("<H", 101) + bytes([0, 255]) + bytes(2) + text("MANY", 16) + bytes(2) \
        + mbf(1050103) + mbf(1050104) + b"D" + bytes(2) + text("MANY", 14) + b"  \0"
    wide = struct.pack("<HH", 0, 3) + bytes(1016)
    for date in (1050103, 1050104):
        wide += mbf(date) + mbf(12) + mbf(11) + mbf(11.5) + mbf(1e8) * 251
    dop = b'"DATE",0,0\r\n"HIGH",5,5\r\n"LOW",5,5\r\n"CLOSE",5,5\r\n'
    write("ct", "zero_width_255_fields", seed(dop, master, wide))
    write("ct", "count_past_file", seed(dop, patched(master, 0, struct.pack("<H", 0xFFFF)), wide[:1500]))
    data = struct.pack("<HH", 0, 4) + bytes(24)
    for date in (1050103, 0, 1050105):
        data += mbf(date) + mbf(10) + mbf(10500) + mbf(9) + mbf(10.5) + mbf(1000) + mbf(77)
    ct_master = struct.pack("<HH", 1, 1) + bytes(45) + struct.pack("<I", 0) + bytes([1]) + struct.pack("<H", 101) \
        + bytes([28, 7]) + bytes(2) + text("INTL BUS MACH", 16) + bytes(2) + mbf(1050103) + mbf(1050105) + b"D" \
        + bytes(2) + text("IBM", 14) + b"  \0"
    write("ct", "zeroed_record", seed(b"", ct_master, data))
    # TT: cut inside the last record; a record dated 0; one dated before the one ahead.
    head = struct.pack("<h", 2) + bytes(14)
    rec = lambda date: struct.pack("<HHHHHHBHB", date, 809, 1000, 800, 900, 7000, 1, 5, 0)
    write("tt", "cut_in_record", head + rec(39000) + rec(39001) + rec(39002)[:5])
    write("tt", "zeroed_record", head + rec(39000) + bytes(16) + rec(39002))
    write("tt", "out_of_order", head + rec(39000) + rec(38000) + rec(39002))
    # AIQ: the last day at its largest and at a negative day; a first day after the last.
    aiq_header = (text("IBM", 8) + text("INTL", 35) + b"\0" + b"D" + b"D" + bytes(26)).ljust(72, b"\0")
    block = b"".join(struct.pack("<HBHBHBHBI", 123, 45, 124, 0, 122, 50, 123, 10, 1000) for _ in range(4))
    for name, first, last in (("last_day_largest", 9135, 0x7FFF), ("last_day_negative", 9135, 0x80FF),
                              ("first_after_last", 9145, 9135)):
        header = (aiq_header + struct.pack("<HHH", first, last, last)).ljust(512, b"\0")
        write("aiq", name, header + bytes(512) + block.ljust(512, b"\0"))
    # DJ: an entry count of -1, a record type no digit, a record dated back.
    mapinfo = (bytes(45) + struct.pack("<h", 1)).ljust(71, b"\0")
    entry = text("IBM", 8) + b"S" + b" " + b"3" + b" " + struct.pack("<HH", 100, 200) + bytes(4) \
        + text("INTL BUS", 15) + bytes(12) + b"D" + text("NYS", 3) + bytes(17) + struct.pack("<h", 1)
    mapinfo += entry.ljust(71, b"\0")
    records = b"".join(struct.pack("<h", d) + bytes(12) for d in (17000, 16000, 17004))
    write("dj", "count_negative", seed(patched(mapinfo, 45, struct.pack("<h", -1)), records))
    write("dj", "record_type_none", seed(patched(mapinfo, 81, b"x"), records))
    write("dj", "out_of_order", seed(mapinfo, records))
    # TC: 255 fields; a format number of -1.
    basename = b"TC lists\nAITEM\n"
    tc_header = (text("ALPHA CORP", 22) + bytes(2) + struct.pack("<h", 300) + bytes([255])).ljust(48, b"\0")
    tc_records = b"".join(mbf(d) + mbf(12.5) + mbf(11.5) + mbf(12.25) + mbf(1000) + mbf(12) + bytes(4 * 249)
                          for d in (1050104, 1050105))
    write("tc", "fields_255", seed(basename, tc_header + tc_records))
    write("tc", "format_negative", seed(basename, patched(tc_header, 24, struct.pack("<h", -1)) + tc_records[:56]))
    # ES: a record dated 0 and a time of -1.
    hours = (bytes([2]) + text("ES", 10, b"\0") + bytes([7])).ljust(48, b"\0")
    es_records = struct.pack("<iffffii", 1050103, 10131, 10200, 10100, 10131, 500, 930) \
        + struct.pack("<iffffii", 0, 1, 1, 1, 1, 0, -1)
    write("es", "zeroed_date", seed(hours, es_records))
    # MT: dates going back and at the most negative day.
    mt_data = b"".join(struct.pack("<hffffff", d, 10, 12, 9, 11, 500, 70) for d in (8400, -32768, 8401))
    write("mt", "dates_out_of_order", seed(b"", mt_data))
    # FS: a record size of 0 and of 255; a data start past the file.
    def fs_header(start, size):
        return (struct.pack("<iI", 0, start) + bytes(14) + bytes([size]) + bytes(15) + bytes([1]) + bytes(2)
                + bytes([1])).ljust(164, b"\0")
    fs_record = bytes(4) + struct.pack("<H", 38355) + bytes(2) + struct.pack("<HHHH", 100, 110, 90, 105)
    fractions = struct.pack("<ii", 2, 80) + bytes(3 * 80)
    write("fs", "record_size_zero", seed(fractions, b"", fs_header(164, 0) + fs_record))
    write("fs", "record_size_255", seed(fractions, b"", fs_header(164, 255) + fs_record))
    write("fs", "start_past_file", seed(struct.pack("<ii", -1, 0x7FFFFFFF), b"", fs_header(0xFFFFFFFF, 16) + fs_record))
    # Text: a last line without its close; a layout without a date column and a skip of -1.
    layout = (b"delimit  = ,\r\nskip     = 0\r\ndt       = 1\r\nti       = 0\r\nop       = 2\r\n"
              b"hi       = 3\r\nlo       = 4\r\ncl       = 5\r\ndtformat = CCYYMMDD\r\next      = dat\r\n")
    write("text", "short_last_line", seed(layout, b"", b"20050103,1,2,0.5,1.5\r\n20050104,2,3,1,2.5\r\n20050105,3,4,2"))
    no_date = layout.replace(b"dt       = 1", b"dt       = 0").replace(b"skip     = 0", b"skip     = -1")
    write("text", "no_date_column", seed(no_date, b"", b"20050103,1,2,0.5,1.5\r\n20050104,2,3,1,2.5\r\n"))


def no_bars():
    """Seeds of records that are no bars: prices that are NaN, infinite or
    past any market's, dates that name no day or lie far ahead, times that
    are no time of day; each between sound records, so that fuzzing starts
    where the bars must end."""
    line = b"CL  CRUDE OIL".ljust(48) + b"-1  " + b" 3"
    ccmaster = b"\n" + line + b"\r\n"
    sound = lambda d: struct.pack("<hffffff", d, 10, 12, 9, 11, 500, 70)
    nan, inf = float("nan"), float("inf")
    for name, record in (("price_nan", struct.pack("<hffffff", 8401, nan, 12, 9, 11, 500, 70)),
                         ("price_infinite", struct.pack("<hffffff", 8401, 10, inf, 9, 11, 500, 70)),
                         ("price_largest", struct.pack("<hffffff", 8401, 10, 12, 9, 3.4028234e38, 500, 70)),
                         ("volume_nan", struct.pack("<hffffff", 8401, 10, 12, 9, 11, nan, 70)),
                         ("date_far_ahead", sound(32767)),
                         ("date_day_one", sound(1 - 30316))):
        write("mt", name, seed(ccmaster, sound(8400) + record + sound(8402)))
    basename = b"TC lists\nAITEM\n"
    header = (text("ALPHA CORP", 22) + bytes(2) + struct.pack("<h", 300) + bytes([7])).ljust(48, b"\0")
    tc_record = lambda date, high: mbf(date) + mbf(high) + mbf(11.5) + mbf(12.25) + mbf(1000) + mbf(12) + mbf(99)
    largest_mbf = bytes([0xFF, 0xFF, 0x7F, 0xFF])
    for name, middle in (("date_30_february", tc_record(1050230, 12.5)),
                         ("date_month_13", tc_record(1051301, 12.5)),
                         ("date_mmdd_30_february", tc_record(230, 12.5)),
                         ("price_largest", mbf(1050105) + largest_mbf + mbf(11.5) + mbf(12.25) + mbf(1000) + mbf(12)
                          + mbf(99))):
        write("tc", name, seed(basename, header + tc_record(1050104, 12.5) + middle + tc_record(1050106, 12.5)))
    layout = (b"delimit  = ,\r\nskip     = 1\r\ndt       = 1\r\nti       = 2\r\nop       = 3\r\n"
              b"hi       = 4\r\nlo       = 5\r\ncl       = 6\r\nvol      = 7\r\noi       = 0\r\n"
              b"dtformat = MM_DD_CCYY\r\ntiformat = HH_MM\r\next      = dat\r\ncf       = 2\r\n")
    head = b"Date,Time,Open,High,Low,Close,Vol\r\n01/05/2005,09:30,1.5,2.25,1,2,3\r\n"
    tail = b"01/06/2005,09:30,2,3,1.5,2.5,5\r\n"
    csv = b"SP,5\r\n" + head
    for name, middle in (("date_30_february", b"02/30/2005,09:30,1.5,2.25,1,2,3\r\n"),
                         ("date_month_13", b"13/05/2005,09:30,1.5,2.25,1,2,3\r\n"),
                         ("date_9999", b"12/31/9999,09:30,1.5,2.25,1,2,3\r\n"),
                         ("time_25_61", b"01/05/2005,25:61,1.5,2.25,1,2,3\r\n"),
                         ("price_1e39", b"01/05/2005,09:35,1.5,1e39,1,2,3\r\n"),
                         ("price_nan_inf", b"01/05/2005,09:35,nan,inf,-inf,2,3\r\n")):
        write("text", name, seed(layout, csv + middle + tail, head + middle + tail))


if __name__ == "__main__":
    for make in (csi, aiq, ct, dj, tc, es, tt, mt, fs, text_formats, edges, no_bars):
        make()
