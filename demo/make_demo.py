#!/usr/bin/env python3
"""Generates the demo data beside the executables: a made-up firmware image, its definition file,
the demo patch collection (with the icon bitmaps of one patch) and a first settings file.
Everything here is made by this script; a fixed seed keeps every byte the same from run to run.

The patch files take their unpatched bytes ("from") from the generated firmware, so installing and
then removing a demo patch gives back the firmware byte for byte. Two patches break that on purpose:
one is already installed in the shipped firmware, and one carries undo data that differs from the
firmware (so the program asks before installing it). Two patches write the same bytes with
different values (so `tessolan-cli conflicts` finds them), and one of those is half installed in the
shipped firmware (a partial patch). demo/lint-examples/ is a small program folder of its own whose
patch files have the faults `tessolan-cli lint` finds; it lies outside Patches/, so the demo builds."""
import argparse
import os
import random
import shutil

DEMO_VERSION = "TSL-DEMO-01"
# A newer firmware of the same phone: its code moved by V2_SHIFT bytes, so the patches that carry a
# data block for it write the same bytes V2_SHIFT further on. A set exported on one version applies
# on the other (docs/command-line.md, "Moving to a new firmware").
DEMO_VERSION_2 = "TSL-DEMO-02"
V2_SHIFT = 0x40
V2_SEED = 20261216
V2_PATCHES = ("tsl.bigclock", "tsl.menuspeed", "tsl.battpct", "tsl.loudspeaker", "tsl.javaheap")
ID_OFFSET = 0x200
FIRMWARE_SIZE = 384 * 1024
SEED = 20261215

# Folders of the collection under Patches/; regenerated whole on every run.
GROUP_FOLDERS = ("interface", "sound", "system", "design")

AUTHORS = {
    "Kvant": dict(fullname="Иван Квантов", status="разработчик", email="kvant@example.org",
                  www="http://example.org/kvant", icq="100200301"),
    "Sova": dict(fullname="Ольга Совина", status="художник", email="sova@example.org",
                 www="http://example.org/sova", icq="100200302"),
    "Lis": dict(fullname="Пётр Лисицын", status="тестировщик", email="lis@example.org",
                www="", icq=""),
    "Mayak": dict(fullname="Анна Маякова", status="автор идеи", email="mayak@example.org",
                  www="http://example.org/mayak", icq="100200304"),
}

# Icon areas of the firmware, in the 3-byte pixel form.
DIGITS_OFFSET, DIGITS_W, DIGITS_H = 0x48000, 12, 16
STATUS_OFFSET, STATUS_W, STATUS_H = 0x4A000, 16, 16
STATUS_GLYPHS = ("signal", "battery", "message", "call", "alarm", "lock")

# Kept free of demo patches for the example file of docs/patch-files.md, whose options start out at
# their first value ("Нет" and "Первый").
EXAMPLE_AREA = (0x38000, 0x38400)
EXAMPLE_OPTION_BYTES = ((0x38200, "00"), (0x38204, "00000001"))


# ---------------------------------------------------------------- pixels and glyphs

def pixel_bytes(r, g, b):
    """The firmware's icon pixel: six bits per channel packed into three bytes."""
    return bytes(((r & 0xFC) | (g >> 6), ((g >> 2) & 0x0F) << 4 | (b >> 4), ((b >> 2) & 0x03) << 6))


SEGMENTS = {  # seven-segment digits: a b c d e f g
    0: "abcdef", 1: "bc", 2: "abdeg", 3: "abcdg", 4: "bcfg",
    5: "acdfg", 6: "acdefg", 7: "abc", 8: "abcdefg", 9: "abcdfg",
}


def digit_glyph(digit, w, h, thick):
    """A seven-segment digit as a w x h grid of booleans, top row first."""
    on = [[False] * w for _ in range(h)]
    mid = h // 2
    segs = SEGMENTS[digit]

    def hbar(y):
        for yy in range(y, min(h, y + thick)):
            for x in range(2, w - 2):
                on[yy][x] = True

    def vbar(x, y0, y1):
        for xx in range(x, min(w, x + thick)):
            for y in range(y0, y1):
                on[y][xx] = True

    if "a" in segs: hbar(1)
    if "g" in segs: hbar(mid - thick // 2)
    if "d" in segs: hbar(h - 1 - thick)
    if "f" in segs: vbar(1, 1, mid)
    if "b" in segs: vbar(w - 1 - thick, 1, mid)
    if "e" in segs: vbar(1, mid, h - 1)
    if "c" in segs: vbar(w - 1 - thick, mid, h - 1)
    return on


def status_glyph(name, size=16):
    """Small status-bar pictures as a grid of booleans, top row first."""
    on = [[False] * size for _ in range(size)]

    def rect(x0, y0, x1, y1):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                on[y][x] = True

    if name == "signal":
        for i in range(5):
            rect(1 + i * 3, 13 - i * 3, 2 + i * 3, 14)
    elif name == "battery":
        rect(1, 4, 13, 4); rect(1, 11, 13, 11); rect(1, 4, 1, 11); rect(13, 4, 13, 11)
        rect(14, 6, 14, 9); rect(3, 6, 9, 9)
    elif name == "message":
        rect(1, 3, 14, 3); rect(1, 12, 14, 12); rect(1, 3, 1, 12); rect(14, 3, 14, 12)
        for i in range(7):
            on[4 + i // 2 + i % 2][1 + i] = True
            on[4 + i // 2 + i % 2][14 - i] = True
    elif name == "call":
        rect(2, 2, 5, 5); rect(2, 5, 4, 10); rect(3, 10, 6, 12); rect(6, 11, 13, 13); rect(10, 10, 13, 13)
    elif name == "alarm":
        rect(6, 2, 9, 3); rect(4, 4, 11, 10); rect(2, 11, 13, 12); rect(7, 13, 8, 14)
    elif name == "lock":
        rect(5, 2, 10, 2); rect(4, 3, 4, 7); rect(11, 3, 11, 7); rect(2, 8, 13, 14)
        on[10][7] = on[10][8] = on[11][7] = on[11][8] = False
    return on


STATUS_COLOURS = {
    "signal": (40, 200, 60), "battery": (240, 200, 30), "message": (50, 120, 240),
    "call": (30, 180, 120), "alarm": (250, 120, 20), "lock": (220, 40, 40),
}


def icons_pixel_bytes(glyphs, colour_of):
    """Glyph grids to firmware pixel bytes; colour_of(index, x, y, lit) gives (r, g, b)."""
    out = bytearray()
    for i, grid in enumerate(glyphs):
        for y, row in enumerate(grid):
            for x, lit in enumerate(row):
                out += pixel_bytes(*colour_of(i, x, y, lit))
    return bytes(out)


def bitmap_file(grid, colour, background=(0, 0, 0)):
    """An uncompressed 24-bit bitmap, bottom row stored first, rows padded to 4 bytes."""
    h, w = len(grid), len(grid[0])
    row_size = (w * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for x in range(w):
            r, g, b = colour if grid[y][x] else background
            # A soft top-to-bottom shade so the picture is not flat.
            k = 1.0 - 0.35 * y / h if grid[y][x] else 1.0
            row += bytes((int(b * k), int(g * k), int(r * k)))
        row += bytes(row_size - len(row))
        pixels += row
    header = b"BM" + (54 + len(pixels)).to_bytes(4, "little") + bytes(4) + (54).to_bytes(4, "little")
    info = ((40).to_bytes(4, "little") + w.to_bytes(4, "little", signed=True) + h.to_bytes(4, "little", signed=True)
            + (1).to_bytes(2, "little") + (24).to_bytes(2, "little") + bytes(4)
            + len(pixels).to_bytes(4, "little") + (2835).to_bytes(4, "little") * 2 + bytes(8))
    return header + info + bytes(pixels)


def original_digits():
    grey = lambda i, x, y, lit: (170, 170, 170) if lit else (0, 0, 0)
    return icons_pixel_bytes([digit_glyph(d, DIGITS_W, DIGITS_H, 1) for d in range(10)], grey)


def new_digits():
    def warm(i, x, y, lit):
        if not lit:
            return (8, 8, 24)
        return (255, 90 + 10 * y, 20 + 8 * i)
    return icons_pixel_bytes([digit_glyph(d, DIGITS_W, DIGITS_H, 2) for d in range(10)], warm)


def original_status_icons():
    grey = lambda i, x, y, lit: (200, 200, 200) if lit else (40, 40, 40)
    return icons_pixel_bytes([status_glyph(n) for n in STATUS_GLYPHS], grey)


# ---------------------------------------------------------------- firmware

def make_firmware(version=DEMO_VERSION, seed=SEED):
    rnd = random.Random(seed)
    data = bytearray(rnd.getrandbits(8) for _ in range(FIRMWARE_SIZE))
    data[ID_OFFSET:ID_OFFSET + len(version)] = version.encode("ascii")
    digits = original_digits()
    data[DIGITS_OFFSET:DIGITS_OFFSET + len(digits)] = digits
    status = original_status_icons()
    data[STATUS_OFFSET:STATUS_OFFSET + len(status)] = status
    for offset, hex_bytes in EXAMPLE_OPTION_BYTES:
        data[offset:offset + len(hex_bytes) // 2] = bytes.fromhex(hex_bytes)
    return data


# ---------------------------------------------------------------- the collection
# A change is (offset, to-hex) or (offset, to-hex, from-hex) when the undo data is given on purpose;
# "from" is otherwise read from the firmware. Hex texts may be embedded references ("@name"), whose
# bytes come from the patch's embedded blocks.

PATCHES = [
    # ----- Интерфейс
    dict(path="interface/clock_1.0.smp", title="Крупные часы на рабочем столе", id="tsl.bigclock",
         group="Интерфейс", version="1.0", authors=["Kvant"],
         description="Часы на рабочем столе крупным шрифтом.",
         changes=[(0x12340, "00BF00BF"), (0x12400, "0120")]),
    dict(path="interface/clock_1.1.smp", title="Крупные часы на рабочем столе", id="tsl.bigclock",
         group="Интерфейс", version="1.1", authors=["Kvant", "Sova"],
         description="Часы на рабочем столе крупным шрифтом.\\nВ версии 1.1: секунды и выбор размера цифр "
                     "(страница &quot;Опции патча&quot;).",
         changes=[(0x12340, "00BF7047"), (0x12400, "0220"), (0x12480, "4FF00001")],
         options=[("check", "Показывать секунды", 0x12500, None, [("01", "00")], "00"),
                  ("list", "Размер цифр", 0x12504, "int32",
                   "Мелкие=0x00000010;Средние=0x00000018;Крупные=0x00000020", "00000018")]),
    dict(path="interface/menu_speed.smp", title="Быстрая анимация меню", id="tsl.menuspeed",
         group="Интерфейс", version="2.0", authors=["Sova", "Kvant"],
         description="Анимация открытия меню идёт вдвое быстрее.",
         changes=[(0x13000, "0A2108460020")]),
    dict(path="interface/battery_percent.smp", title="Заряд батареи в процентах", id="tsl.battpct",
         group="Интерфейс", version="1.3", authors=["Mayak"],
         description="Рядом со значком батареи показан заряд в процентах.\\nОбновляется раз в минуту.",
         changes=[(0x13800, "6421"), (0x13810, "25640000")]),
    dict(path="interface/operator_name.smp", title="Своё имя оператора", id="tsl.opname",
         group="Интерфейс", version="1.0", authors=["Lis"],
         description="Вместо имени сети на рабочем столе написано &quot;Tessolan&quot;.",
         changes=[(0x14000, "546573736F6C616E00")]),
    dict(path="interface/no_screensaver.smp", title="Без заставки", id="tsl.noscreensaver",
         group="Интерфейс", version="1.0", authors=["Kvant"],
         description="Заставка не включается; подсветка гаснет как обычно.",
         changes=[(0x14800, "7047")]),
    # ----- Звук
    dict(path="sound/silent_camera.smp", title="Беззвучная камера", id="tsl.silentcam",
         group="Звук", version="1.2", authors=["Lis"], installed=True,
         description="Камера снимает без щелчка затвора.\\nЭтот патч уже установлен в демо-прошивке.",
         changes=[(0x20000, "00200000"), (0x20010, "7047")]),
    dict(path="sound/loud_speaker.smp", title="Громкий динамик", id="tsl.loudspeaker",
         group="Звук", version="0.9", authors=["Mayak", "Lis"],
         description="Усиление громкоговорителя выбирается на странице опций.",
         changes=[(0x20400, "FF21")],
         options=[("list", "Усиление", 0x20480, None, "Обычное=40;Повышенное=60;Максимум=7F", "40")]),
    dict(path="sound/key_beep.smp", title="Короткий писк клавиш", id="tsl.keybeep",
         group="Звук", version="1.0", authors=["Sova"],
         description="Звук нажатия клавиш короче и тише.",
         changes=[(0x20800, "0A20")]),
    dict(path="sound/ring_fade.smp", title="Плавное нарастание звонка", id="tsl.ringfade",
         group="Звук", version="1.1", authors=["Mayak"],
         description="Мелодия звонка начинается тихо и за 10 секунд доходит до полной громкости.",
         changes=[(0x20C00, "0A2100BF00BF")],
         options=[("check", "Вибро перед звонком", 0x20C40, None, [("01", "00")], "01")]),
    dict(path="sound/sms_tone.smp", title="Повтор сигнала SMS", id="tsl.smsrepeat",
         group="Звук", version="1.0", authors=["Lis"],
         description="Сигнал о непрочитанном SMS повторяется, если интервал &gt; 30 с.",
         changes=[(0x21000, "1E200000")]),
    # ----- Система
    dict(path="system/fast_boot.smp", title="Быстрая загрузка", id="tsl.fastboot",
         group="Система", version="1.0", authors=["Kvant"],
         description="Пропускает проверку памяти при включении.\\nДанные отмены в этом патче не совпадают "
                     "с демо-прошивкой: программа спросит, продолжать ли установку.",
         changes=[(0x30000, "00BF00BF", "1C4630BD"), (0x30010, "7047")]),
    dict(path="system/java_heap.smp", title="Больше памяти для Java", id="tsl.javaheap",
         group="Система", version="1.5", authors=["Sova"],
         description="Размер памяти для Java-приложений выбирается на странице опций.",
         changes=[(0x30400, "4FF40020")],
         options=[("list", "Размер кучи", 0x30440, "int32",
                   "512 КБ=0x00080000;1 МБ=0x00100000;2 МБ=0x00200000", "00080000")]),
    dict(path="system/usb_charge.smp", title="Зарядка от USB без драйвера", id="tsl.usbcharge",
         group="Система", version="1.0", authors=["Mayak", "Kvant"],
         description="Телефон заряжается от любого USB-порта, даже без драйвера на компьютере.",
         changes=[(0x30800, "0120")]),
    dict(path="system/sleep_timer.smp", title="Таймер сна", id="tsl.sleeptimer",
         group="Система", version="2.1", authors=["Lis"],
         description="Пункт меню &apos;Таймер сна&apos; выключает плеер через заданное время.",
         changes=[(0x30C00, "3C200000")]),
    dict(path="system/usb_fast_charge.smp", title="Быстрая зарядка от USB", id="tsl.usbfastcharge",
         group="Система", version="1.0", authors=["Lis"], partly_installed=[1], conflicts_with="tsl.usbcharge",
         description="Больший ток зарядки от USB.\\nПишет те же байты, что и &quot;Зарядка от USB без драйвера&quot;, "
                     "но другие: два патча конфликтуют. Второе изменение уже есть в демо-прошивке, первого нет: "
                     "патч установлен частично.",
         changes=[(0x30800, "0220"), (0x30840, "FF00")]),
    dict(path="system/engineer_menu.smp", title="Инженерное меню", id="tsl.engmenu",
         group="Система", version="1.0", authors=["Kvant"],
         description="Открывает инженерное меню и переводит его пункты на русский язык.",
         changes=[(0x31000, "0120")],
         respacks=[("Тексты пунктов меню",
                    [(0x31400, "@menu-new", "@menu-old"), (0x31440, "C2E5F0F1E8FF00")])],
         embedded={"menu-new": "C8EDE6E5EDE5F0EDEEE520ECE5EDFE00"}),
    # ----- Оформление
    dict(path="design/clock_digits.smp", title="Новые цифры часов", id="tsl.clockdigits",
         group="Оформление", version="1.0", authors=["Sova"],
         description="Тёплые яркие цифры часов вместо серых.\\nЦифры можно посмотреть в дереве, узел "
                     "&quot;Цифры часов&quot;.",
         respacks=[("Цифры 12x16", [(DIGITS_OFFSET, "@digits-new", "@digits-old")])],
         resmaps=[(DIGITS_OFFSET, "Цифры часов", DIGITS_W, DIGITS_H, 10, 16)],
         embedded={"digits-new": None}),
    dict(path="design/status_icons/status_icons.smp", title="Цветные значки статуса", id="tsl.statusicons",
         group="Оформление", version="1.0", authors=["Sova", "Mayak"],
         description="Цветные значки в строке состояния.\\nКартинки лежат рядом с файлом патча (*.bmp); "
                     "удаление патча их не возвращает.",
         resmaps=[(STATUS_OFFSET, "Значки статуса", STATUS_W, STATUS_H, len(STATUS_GLYPHS), 24)],
         bitmaps=True),
    dict(path="design/dark_menu.smp", title="Тёмное меню", id="tsl.darkmenu",
         group="Оформление", version="1.0", authors=["Mayak"],
         description="Тёмный фон меню и светлый текст.",
         changes=[(0x50000, "101018E0E0E0303048")]),
    dict(path="design/font_smoothing.smp", title="Сглаживание шрифта", id="tsl.fontsmooth",
         group="Оформление", version="0.5", authors=["Lis", "Sova"],
         description="Сглаживание краёв букв. Пробная версия.",
         changes=[(0x50100, "0121")]),
]


def hexs(data):
    return data.hex().upper()


def resolve(hex_or_ref, embedded):
    if hex_or_ref.startswith("@"):
        return bytes.fromhex(embedded[hex_or_ref[1:]])
    return bytes.fromhex(hex_or_ref)


def prepare(firmware):
    """Fills in every "from" from the firmware, the embedded blocks, and the option defaults."""
    for p in PATCHES:
        emb = dict(p.get("embedded", {}))
        if "digits-new" in emb:
            emb["digits-new"] = hexs(new_digits())
        p["embedded"] = emb
        for option in p.get("options", []):
            offset, default = option[2], option[5]
            firmware[offset:offset + len(default) // 2] = bytes.fromhex(default)

    def fill(change, emb):
        offset, to = change[0], change[1]
        size = len(resolve(to, emb))
        if len(change) > 2 and change[2].startswith("@"):
            emb[change[2][1:]] = hexs(firmware[offset:offset + size])
            return (offset, to, change[2])
        if len(change) > 2:
            assert bytes.fromhex(change[2]) != firmware[offset:offset + size], "undo data should differ here"
            return change
        return (offset, to, hexs(firmware[offset:offset + size]))

    for p in PATCHES:
        p["changes"] = [fill(c, p["embedded"]) for c in p.get("changes", [])]
        p["respacks"] = [(t, [fill(c, p["embedded"]) for c in cs]) for t, cs in p.get("respacks", [])]


def has_v2(p):
    """Only the newest version of a patch gets a block for the second firmware."""
    if p["id"] not in V2_PATCHES:
        return False
    return p["version"] == max(q["version"] for q in PATCHES if q["id"] == p["id"])


def prepare_v2(firmware2):
    """The second firmware's blocks: the same changes and options V2_SHIFT further on, their "from"
    read from the second firmware, the option defaults written into it."""
    for p in PATCHES:
        if not has_v2(p):
            continue
        assert not p["respacks"] and not p["embedded"] and not p.get("resmaps"), p["path"]
        for option in p.get("options", []):
            offset, default = option[2] + V2_SHIFT, option[5]
            firmware2[offset:offset + len(default) // 2] = bytes.fromhex(default)
        p["changes2"] = [(offset + V2_SHIFT, to, hexs(firmware2[offset + V2_SHIFT:offset + V2_SHIFT + len(bytes.fromhex(to))]))
                         for offset, to, _frm in p["changes"]]
        p["options2"] = [(kind, title, offset + V2_SHIFT, vtype, values, default)
                         for kind, title, offset, vtype, values, default in p.get("options", [])]


def byte_ranges(p):
    emb = p["embedded"]
    for offset, to, _frm in p["changes"]:
        yield offset, len(resolve(to, emb))
    for _t, cs in p["respacks"]:
        for offset, to, _frm in cs:
            yield offset, len(resolve(to, emb))
    for o in p.get("options", []):
        yield o[2], len(o[5]) // 2
    for r in p.get("resmaps", []):
        yield r[0], r[2] * r[3] * r[4] * 3


def check_layout():
    """Every byte range lies inside the firmware; patches overlap only their own other versions and
    the one patch they are meant to conflict with."""
    allowed = {(p["id"], p["conflicts_with"]) for p in PATCHES if "conflicts_with" in p}
    allowed |= {(b, a) for a, b in allowed}
    spans = [(EXAMPLE_AREA[0], EXAMPLE_AREA[1], "docs example", "docs/patch-files.md")]
    for p in PATCHES:
        for offset, size in byte_ranges(p):
            assert size > 0 and offset >= 0x1000 and offset + size <= FIRMWARE_SIZE, (p["path"], hex(offset))
            spans.append((offset, offset + size, p["id"], p["path"]))
    spans.sort()
    for i, (start, end, pid, path) in enumerate(spans):
        for start2, _end2, pid2, path2 in spans[i + 1:]:
            if start2 >= end:
                break
            assert pid == pid2 or (pid, pid2) in allowed, "overlap: %s and %s at 0x%X" % (path, path2, start2)


def options_lines(options):
    if not options:
        return []
    lines = ['    <options>']
    for kind, title, offset, vtype, values, _default in options:
        type_attr = ' type="%s"' % vtype if vtype else ""
        if kind == "check":
            on, off = values[0]
            lines.append('      <check title="%s" offset="0x%X"%s on="%s" off="%s"/>' % (title, offset, type_attr, on, off))
        else:
            lines.append('      <list title="%s" offset="0x%X"%s values="%s"/>' % (title, offset, type_attr, values))
    lines.append('    </options>')
    return lines


def smp_text(p):
    """The patch file, one element per line as the reader expects."""
    lines = ['<?xml version="1.0" encoding="windows-1251"?>', '<patch version="1.0">']
    lines.append('  <info title="%s" id="%s" group="%s" version="%s">' % (p["title"], p["id"], p["group"], p["version"]))
    lines.append('    <description short="%s"/>' % p["description"])
    for nick in p["authors"]:
        a = AUTHORS[nick]
        lines.append('    <author nickname="%s" fullname="%s" status="%s" email="%s" www="%s" icq="%s"/>'
                     % (nick, a["fullname"], a["status"], a["email"], a["www"], a["icq"]))
    lines.append('  </info>')
    lines.append('  <patchdata firmware="%s">' % DEMO_VERSION)

    def nord(change, indent):
        offset, to, frm = change
        ref = lambda t: "embedded:" + t[1:] if t.startswith("@") else t
        return '%s<nord offset="0x%X" from="%s" to="%s"/>' % (indent, offset, ref(frm), ref(to))

    if p["changes"]:
        lines.append('    <changes>')
        lines += [nord(c, "      ") for c in p["changes"]]
        lines.append('    </changes>')
    for title, cs in p["respacks"]:
        lines.append('    <respack title="%s">' % title)
        lines += [nord(c, "      ") for c in cs]
        lines.append('    </respack>')
    if p.get("resmaps"):
        lines.append('    <resmap>')
        for offset, title, w, h, count, bpp in p["resmaps"]:
            lines.append('      <img offset="0x%X" title="%s" width="%d" height="%d" count="%d" bpp="%d"/>'
                         % (offset, title, w, h, count, bpp))
        lines.append('    </resmap>')
    lines += options_lines(p.get("options"))
    lines.append('  </patchdata>')
    if "changes2" in p:
        lines.append('  <patchdata firmware="%s">' % DEMO_VERSION_2)
        lines.append('    <changes>')
        lines += [nord(c, "      ") for c in p["changes2"]]
        lines.append('    </changes>')
        lines += options_lines(p["options2"])
        lines.append('  </patchdata>')
    if p["embedded"]:
        lines.append('  <embedded>')
        for block_id, data in p["embedded"].items():
            lines.append('    <block id="%s" data="%s"/>' % (block_id, data))
        lines.append('  </embedded>')
    lines.append('</patch>')
    return ("\r\n".join(lines) + "\r\n").encode("cp1251")


def install_into(firmware, p, only=None):
    """Writes a patch's To bytes, as the program would when installing it; with only, just the
    changes at those positions of its list."""
    for n, (offset, to, _frm) in enumerate(p["changes"] + [c for _t, cs in p["respacks"] for c in cs]):
        if only is not None and n not in only:
            continue
        data = resolve(to, p["embedded"])
        firmware[offset:offset + len(data)] = data


# demo/lint-examples: a program folder whose patch files have faults that `tessolan-cli lint` finds.
LINT_EXAMPLES = {
    "broken_number.smp": [
        '<?xml version="1.0" encoding="windows-1251"?>',
        '<patch version="1.0">',
        '  <info title="Сломанное смещение" id="tsl.example.broken" group="Примеры" version="1.0">',
        '  </info>',
        '  <patchdata firmware="%s">' % DEMO_VERSION,
        '    <changes>',
        '      <nord offset="0x5C00G" from="00" to="01"/>',
        '    </changes>',
        '  </patchdata>',
        '</patch>',
    ],
    "careless.smp": [
        '<?xml version="1.0" encoding="windows-1251"?>',
        '<patch version="1.0">',
        '  <info title="Небрежный патч" id="tsl.example.careless" group="Примеры" version="0.1">',
        '  </info>',
        '  <patchdata firmware="%s">' % DEMO_VERSION,
        '    <changes>',
        '      <nord offset="0x5C000" from="0102" to="0A0B0C"/>',
        '      <nord offset="0x5C010" from="" to="00BF"/>',
        '      <nord offset="0x5C011" from="AA" to="70"/>',
        '      <nord offset="0x5FFFF" from="0000" to="0101"/>',
        '      <nord offset="0x200" from="54" to="58"/>',
        '    </changes>',
        '    <options>',
        '      <list title="Яркость" offset="0x5C100" values="Низкая=10;Высокая=2000"/>',
        '    </options>',
        '  </patchdata>',
        '</patch>',
    ],
}


def write_lint_examples(out, definition):
    folder = os.path.join(out, "demo", "lint-examples")
    shutil.rmtree(folder, ignore_errors=True)
    write(os.path.join(folder, "FW", "demo.rxt"), definition)
    for name, lines in LINT_EXAMPLES.items():
        write(os.path.join(folder, "Patches", name), ("\r\n".join(lines) + "\r\n").encode("cp1251"))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True, help="folder of the built executables")
    args = ap.parse_args()
    out = args.out
    firmware = make_firmware()
    prepare(firmware)
    check_layout()
    firmware2 = make_firmware(DEMO_VERSION_2, V2_SEED)
    prepare_v2(firmware2)
    write(os.path.join(out, "demo", "demo2.cla"), bytes(firmware2))
    for p in PATCHES:
        if p.get("installed"):
            install_into(firmware, p)
        if p.get("partly_installed"):
            install_into(firmware, p, only=p["partly_installed"])
    write(os.path.join(out, "demo", "demo.cla"), bytes(firmware))

    definition = '<firmware name="Tessolan demo phone">\r\n<ident id="%s" idofs="%X" size="%d"/>\r\n' % (
        DEMO_VERSION, ID_OFFSET, len(DEMO_VERSION))
    write(os.path.join(out, "FW", "demo.rxt"), definition.encode("cp1251"))
    definition2 = '<firmware name="Tessolan demo phone, newer firmware">\r\n<ident id="%s" idofs="%X" size="%d"/>\r\n' % (
        DEMO_VERSION_2, ID_OFFSET, len(DEMO_VERSION_2))
    write(os.path.join(out, "FW", "demo2.rxt"), definition2.encode("cp1251"))
    write_lint_examples(out, definition.encode("cp1251"))

    patches = os.path.join(out, "Patches")
    for folder in GROUP_FOLDERS:
        shutil.rmtree(os.path.join(patches, folder), ignore_errors=True)
    os.makedirs(patches, exist_ok=True)
    for p in PATCHES:
        path = os.path.join(patches, *p["path"].split("/"))
        write(path, smp_text(p))
        if p.get("bitmaps"):
            for n, name in enumerate(STATUS_GLYPHS, 1):
                write(os.path.join(os.path.dirname(path), "%02d_%s.bmp" % (n, name)),
                      bitmap_file(status_glyph(name), STATUS_COLOURS[name]))

    ini = os.path.join(out, "Tessolan.ini")
    if not os.path.exists(ini):
        write(ini, ("[Settings]\r\nLastBin=%s\r\n" % os.path.join(os.path.abspath(out), "demo.cla")).encode("utf-8"))


if __name__ == "__main__":
    main()
