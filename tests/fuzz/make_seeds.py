#!/usr/bin/env python3
"""Writes the fuzz harnesses' seed inputs into tests/fuzz/corpus/<harness>/.

Every seed is typed here or made by zlib, so the corpus comes from nothing
outside the repository. Run again after changing it; the files it writes are
committed.
"""
import io
import os
import struct
import zipfile
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def put(harness, name, data):
    folder = os.path.join(ROOT, harness)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def raw_deflate(data, level, strategy=zlib.Z_DEFAULT_STRATEGY):
    c = zlib.compressobj(level, zlib.DEFLATED, -15, 9, strategy)
    return c.compress(data) + c.flush()


TEXT = b"The quick brown fox jumps over the lazy dog. " * 20 + bytes(range(256))


def inflate_seeds():
    put("inflate", "stored", raw_deflate(TEXT, 0))
    put("inflate", "fast", raw_deflate(TEXT, 1))
    put("inflate", "best", raw_deflate(TEXT, 9))
    put("inflate", "fixed", raw_deflate(TEXT[:64], 9, zlib.Z_FIXED))
    put("inflate", "runs", raw_deflate(b"a" * 3000, 9, zlib.Z_RLE))
    put("inflate", "empty", raw_deflate(b"", 6))


def entry(name):
    # A fixed time stamp, so writing the seeds again changes no byte.
    return zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))


def zip_seeds():
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        z.writestr(entry("mod/"), b"")
        z.writestr(entry("mod/manifest.toml"), b'id = "sample"\nname = "Sample"\n', zipfile.ZIP_STORED)
        z.writestr(entry("mod/data/level.bin"), TEXT, zipfile.ZIP_DEFLATED)
    put("zip", "small", buffer.getvalue())
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        z.writestr(entry("a.txt"), b"", zipfile.ZIP_STORED)
    put("zip", "one_empty_file", buffer.getvalue())


def bps_number(value):
    out = bytearray()
    while True:
        x = value & 0x7F
        value >>= 7
        if value == 0:
            out.append(0x80 | x)
            return bytes(out)
        out.append(x)
        value -= 1


def source_image():
    # The patch harness's 64 KiB source.
    return bytes((i * 7 + (i >> 8)) & 0xFF for i in range(65536))


def patch_seeds():
    put("patch", "ips", b"PATCH" + b"\x00\x01\x00" + b"\x00\x03" + b"abc" +
        b"\x00\x10\x00" + b"\x00\x00" + b"\x00\x04" + b"Z" + b"EOF")
    put("patch", "ips_truncate", b"PATCH" + b"\x00\x00\x10\x00\x01!" + b"EOF" + b"\x00\x80\x00")
    put("patch", "ips32", b"IPS32" + b"\x00\x00\x01\x00" + b"\x00\x02" + b"hi" + b"EEOF")
    source = source_image()
    target = bytearray(source)
    target[100:104] = b"BPS!"
    body = bytearray(b"BPS1")
    body += bps_number(len(source)) + bps_number(len(target)) + bps_number(0)
    body += bps_number((100 - 1) << 2 | 0)            # source read 100 bytes
    body += bps_number((4 - 1) << 2 | 1) + b"BPS!"    # target read 4 bytes
    rest = len(source) - 104
    body += bps_number((rest - 1) << 2 | 0)            # source read the rest
    body += struct.pack("<II", zlib.crc32(source), zlib.crc32(bytes(target)))
    body += struct.pack("<I", zlib.crc32(bytes(body)))
    put("patch", "bps", bytes(body))


def rom_seeds():
    image = bytearray(32768)
    header = 0x7FC0
    image[header:header + 21] = b"FUZZ SEED CARTRIDGE  "
    image[header + 0x15] = 0x20    # LoROM, slow
    image[header + 0x16] = 0x00    # ROM only
    image[header + 0x17] = 0x08    # 256 KiB
    image[header + 0x1C:header + 0x20] = b"\xff\xff\x00\x00"
    image[0x7FFC:0x7FFE] = b"\x00\x80"  # reset vector $8000
    image[0:4] = b"\x78\x18\xfb\x80"    # SEI; CLC; XCE; BRA
    put("rom", "lorom_32k", bytes(image))


def state_seeds():
    put("save_state", "header_only", b"SLTR" + struct.pack("<I", 10))
    put("save_state", "old_version", b"SLTR" + struct.pack("<I", 6) + bytes(64))
    put("save_state", "wrong_magic", b"SLP1" + struct.pack("<I", 10) + bytes(64))
    state = b"SLTR" + struct.pack("<I", 10) + bytes(64)
    chunk_head = b"SIDN" + struct.pack("<I", 36)
    put("state_file", "no_chunk", state)
    put("state_file", "chunk", state + chunk_head + bytes(32) + struct.pack("<I", zlib.crc32(state)))
    put("state_file", "short_chunk", state + chunk_head + bytes(20))


def text_seeds():
    put("config_ini", "sections",
        "[General]\nAutosave = 1\n; a comment\n[Graphics]\nWindowSize = 512x448\nVSync = on\n"
        "Renderer = OpenGL\n[Sound]\nEnableAudio = 1\nAudioFreq = 44100\n"
        "[KeyMap]\nControls = Up, Down, Left, Right, Shift+F1\n"
        "[GamepadMap]\nControls = DpadUp, DpadDown, A, B, L2+R2\n")
    put("config_ini", "include", "!include more.ini\n[General]\nAutosave = 0\n")
    put("command_line", "rom_and_config", b"--rom\0game.sfc\0--config\0my.ini\0--paused")
    put("command_line", "positional", b"game.sfc\0--script=run.txt\0-x")
    put("shader_preset", "preset",
        "shaders = 1\nshader0 = pass.glsl\nscale_type0 = source\nscale0 = 2.0\n"
        "filter_linear0 = true\ntextures = lut\nlut = common.inc\nparameters = A\nA = 0.25\n"
        "#include \"common.inc\"\n#pragma parameter A \"Amount\" 0.5 0.0 1.0 0.1\n")


def more_seeds():
    put("manifest", "full",
        'id = "sample"\nname = "Sample Mod"\nversion = "1.2"\nformat_version = 1\n'
        'requires = ["base >= 1.0"]\n\n[[feature]]\nid = "hud"\nname = "HUD"\ndefault = true\n'
        '\n[[feature.option]]\nid = "speed"\ntype = "choice"\nchoices = ["slow", "fast"]\n')
    put("mod_state", "selections",
        '[resources]\nn64rom = "/roms/game.z64"\n\n[packages.alpha]\nversion = "1.0"\n'
        '\n[packages.alpha.features.hud]\nenabled = true\nexplicit = true\n'
        '\n[packages.alpha.features.hud.options]\nlabel = "line \\"two\\""\n')
    thumb = struct.pack("<III", 0x42485453, 128, 112) + bytes(128 * 112 * 4)
    put("thumbnail", "blank", thumb)
    put("thumbnail", "short", thumb[:100])
    put("coprocessor_firmware", "dsp1_zero", bytes(8192))
    put("coprocessor_firmware", "small", b"\x00\x01\x02\x03")
    header = b"MSU1" + struct.pack("<I", 4)
    put("msu1_track", "with_header", header + bytes(range(256)) * 8)
    put("msu1_track", "no_header", bytes(range(256)) * 4)
    put("test_script", "steps",
        "wait 2\npress a 3   # comment\npress p2:b\npoke 7E10 ABCD\npokefor 1FFFF 11 2\n"
        "until16 100 == BEEF 50\nuntil 20 != 0 5\nforcepoke 40 7F\nreset\nsavestate 3\nloadstate 3\nturbo on\nquit\n")
    put("keybinds", "players",
        "# comment\n; other comment\n[player1]\n  A = None\r\nUP=W\nstart = enter\nbogus = Q\n\n"
        "[player9]\nb = K\n[player3]\nb = K\nleft = no such key\n[player4]\n[Player2]\nselect = Tab\n")


def battery_seeds():
    whole = bytes(range(256)) * 32                     # the test cartridge's 8 KiB
    put("battery_ram", "whole_and_backup", struct.pack(">H", len(whole)) + whole + whole[::-1])
    put("battery_ram", "short_main_whole_backup", struct.pack(">H", 100) + whole[:100] + whole)
    put("battery_ram", "both_wrong", struct.pack(">H", 3) + b"abc" + b"defg")
    digest = bytes(range(0x11, 0x31)).hex()            # the harness's image
    put("battery_owner", "this_image", digest + "\n")
    put("battery_owner", "marks_blanks_crlf", b"\xef\xbb\xbf  " + digest.upper().encode() + b" \r\n")
    put("battery_owner", "another_image", "ff" * 32 + "\n")
    put("battery_owner", "two_lines", digest + "\n" + digest + "\n")
    put("battery_owner", "empty", "")


def password_record(digits):
    record = b"JQXPASS\0" + bytes([1]) + bytes(digits)
    value = 0x5A ^ digits[0]
    for d in digits[1:]:
        value = ((value * 31) ^ d) & 0xFF
    return record + bytes([value])


def launcher_seeds():
    record = password_record([1, 2, 3, 4, 5, 6, 7, 8, 8, 7, 6, 5])
    put("password_record", "at_start", record + bytes(234))
    put("password_record", "at_64", bytes(range(64)) + record + b"tail")
    put("password_record", "bad_check", record[:21] + bytes([record[21] ^ 1]))
    put("password_record", "text_line", "Mother Brain 90\r\nsecond line\n")
    put("memcard", "header_frame", b"MC" + bytes(124) + bytes([ord("M") ^ ord("C")]))
    put("json_member", "release",
        b"\x20" + b'{"tag_name": "v1.4.2", "name": "Toolchain \\u00e9", "assets": [{"size": 12}], "draft": false}')
    put("json_member", "progress",
        b"\x08" + b'{"event":"progress","phase":"gen\\tbank","pct":42.5,"message":"bank \\"00\\""}')
    put("json_member", "nested", b"\x01" + b'{"a":{"version":"x"},"version":"1"}')
    put("window_size", "saved",
        "# Launcher dimensions in logical UI units.\nlogical_width=1280\nlogical_height=720\n")
    put("window_size", "out_of_range", "logical_width=199\nlogical_height=16385 \n")
    put("last_selection", "game", b"\xff" + b"game.sfc\r\n")
    put("last_selection", "two_lines", b"\x05" + b"game.sfc\nother.sfc\n")
    put("config_ini_import", "mapped",
        "[Graphics]\nWindowScale = 3\nOutputMethod = opengl ; a comment\nShader = shaders/crt.glslp\n"
        "DisplayAspect = SquarePixels\nVSync = adaptive\n[Sound]\nAudioFreq = 48000\nVolume = 101\n"
        "Msu1Dir = msu ; kept\n[Rewind]\nEnabled = true\nDepth = 600\n"
        "[Controller]\nGuidP1 = 030000005e040000\n[GamepadMap]\nDeadzoneP2 = 15\n")
    put("ini_set", "sections",
        "; notes\r\n[General]\nAutosave = 1\n\n[Sound]\n# Volume = 3\nVolume=50 ; loud\nVolume = 60\n"
        "[sound]\n[Other]\nkey = x")
    put("ini_set", "no_section", "Volume = 1\n[Graphics]\nScale = 2\n\n\n")
    put("dbg_script", "session",
        "view:settings; player:9 ;wait:2;key:escape;text:hello;capbtn:3;padaxis:1,-32768;"
        "size:640x480;click:10.5,20;shot:out.png;bogus;quit")


def flag(a, b):
    return chr(0x1F1E6 + ord(a) - ord("A")) + chr(0x1F1E6 + ord(b) - ord("A"))


def netplay_seeds():
    put("emoji_text", "flags_and_faces",
        b"\x20" + ("Ana " + flag("J", "P") + " & \U0001F600! " + flag("D", "E") + flag("F", "R")).encode())
    put("emoji_text", "private_use_and_bad_bytes",
        b"\x05a\xee\x80\x80b\xef\xa3\xbfc\xf3\xb0\x80\x80d\xf4\x8f\xbf\xbfe\xff\xc3")
    put("emoji_text", "joined_and_keycap",
        b"\x3f" + "\U0001F468\u200D\U0001F469\u200D\U0001F467 1\uFE0F\u20E3 \U0001F44D\U0001F3FD".encode())
    put("moderation", "lists",
        "# Players you have chosen not to hear from\n\n[ignored]\npeer-1 = Friend\n\n[blocked]\n"
        "peer-2 = Pest ; not a comment\n  peer-3\t=\n[other]\nnot-listed = x\n")
    put("moderation", "crlf_and_duplicates", "[blocked]\r\nsame = A\r\nsame = B\r\n[ignored]\r\nsame = C\r\n")
    put("network_settings", "saved",
        "lobby_url=https://lobby.example/rooms\npreferred_ip=192.168.1.20\npreferred_port=7777\n")
    put("network_settings", "odd_lines", "lobby_url=\n=x\npreferred_port=99999999999999999999\r\nunknown=1\n"
        "preferred_ip= 10.0.0.1 \n")


def binding_seeds():
    put("gb_keys", "prefs",
        "# runtime settings\nvideo.scale=3\nkeyboard.up.0=key:82\r\n  keyboard.a.1 = none\nkeyboard.b.0=key:bogus\n"
        "audio.volume=80\n")
    put("gb_keys", "repeated_keys", "keyboard.up.0=key:5\nkeyboard.up.0=key:9\nkeyboard.down.1\t=key:22\n")
    put("genesis_binds", "two_players",
        "[video]\nscale = 2\n\n[input.p1]\nkey.Up = 82\npad.Up = button:11\npad.A = axis:2-\n# mine\n"
        "[input.p2]\nkey.Start = 40\n[audio]\nrate = 48000\n")
    put("pad_store", "psx_file",
        "# PlayStation controller mappings\n[other]\nkeep = me\n[gamepads]\n030000005e0400008e02000010010000 = Pad One\n"
        "\n[mapping]\ncross = button:0\nup = button:11, b11\n\n[mapping.030000005e0400008e02000010010000]\n"
        "deadzone = 25\nname_custom = 1\ncircle = axis:2+\n[After]\nline = kept\n")
    put("pad_store", "odd_sections", "  [MAPPING]\r\ncross=none\r\n[mapping.]\n[mapping.x y=z]\nsquare = button:3\n")
    put("psx_keyboard", "two_players",
        "# PlayStation keyboard\n[player1]\nup        = Up, W\ncross     = X\ncircle    = Mouse1, rmb\n\n"
        "[player2]\nstart = Return\nselect = bogus, Tab\n[player9]\nup = Q\n")
    put("psx_keyboard", "unsectioned", "up = Left\r\n[PLAYER1]\r\nup=Left,Left\r\n")
    put("n64_input_cfg", "entries",
        "# N64 input\nkb.a.0=key:4\nkb.a.1=key:5\npad.a.0=button:0\npad.c_up.1=axis+:3\npad.z.0=axis-:2\n"
        "kb.start.0=none\npad.l.0=joybtn:7\nbogus=1\n")
    put("n64_input_cfg", "odd_values", "kb.a.0 = key:99999999999\r\nkb.a.0=key:-3\npad.b.2=button:1\nkb..0=key:1\n")
    put("nes_keybinds", "players_camera_zapper",
        "# NES Controller Keybinds\n[player1]\nup = Up\na = Z ; jump\n\n[player2]\nstart = Return\n"
        "[camera]\nforward = W\n[zapper]\nmouse = false\n[gamepad]\nbutton_a = a\n")
    put("nes_keybinds", "odd_lines", "[Player1]\r\n  up=Left\r\n[player1]\nup = bogus\n[zapper\ncrosshair=maybe\n")
    put("snes_keybinds", "launcher_form",
        "; keybinds\n[player1]\na = X\nb = Z\nup = Up\nl2 = Q\n[player2]\nstart = Return\n[player5]\nselect = Tab\n")
    put("snes_keybinds", "odd_lines", "[PLAYER2]\r\na=lshift\r\n[player9]\na = X\n[player3\nb = 9999\n")
    put("genesis_binds", "no_sections", "key.Up = 1\npad.B = axis:1+\nother = x")


# netplay_pages: operations on a provider and the pages (see the harness).
def np_number(v):
    if -8 <= v < 0xF0:
        return bytes([v + 8])
    return b"\xfe" + struct.pack(">i", v)


def np_text(data):
    data = data.encode() if isinstance(data, str) else data
    assert len(data) < 0xF0
    return bytes([len(data)]) + data


def np_ops(*ops):
    return b"".join(ops)


def op_number(which, v):
    return bytes([0, which]) + np_number(v)


def op_text(which, data):
    return bytes([1, which]) + np_text(data)


def op_record(kind, data):
    return bytes([2, kind, 0xFF]) + data


def op_frames(n):
    return bytes([13, n - 1])


def op_click(x, y, right=0):
    return bytes([8, x, y, right])


def op_drag(x0, y0, x1, y1):
    return bytes([9, x0, y0, x1, y1])


def op_key(which):
    return bytes([12, which])


def op_press(window, label):
    return bytes([10, window, label])


def op_modal(which):
    return bytes([7, which])


def lobby(lobby_id, name, players, seats, locked=0, kind=0, country=b"", latency=-1):
    return struct.pack("<40s160siiiii4siiii", lobby_id, name, players, seats, locked, latency, kind, country,
                       1, 4, 1, 1)


def member(seat, name, account=b"", ready=1, host=0, latency=30, spectator=0, memcard=(0, 0, 0), mods=(0, 0, 0),
           files=b"", bios=(0, 0, 0), country=b""):
    return struct.pack("<i64s40sIIiIIIII" "III" "4sIii256s", seat, name, account, ready, host, latency, 0,
                       bios[0], bios[1], bios[2], spectator, memcard[0], memcard[1], memcard[2], country,
                       mods[0], mods[1], mods[2], files)


def chat(name, text, account=b"", message_id=b"", system=0, serial=1):
    return struct.pack("<64s40s40s256siii", name, message_id, account, text, 0, system, serial)


def online_player(name, account, country, lobby_name, in_lobby, hosting, you=0):
    return struct.pack("<64s40s4s64siii", name, account, country, lobby_name, in_lobby, hosting, you)


def lobby_mod(package, version, name, installed, status, host_runs, features):
    return struct.pack("<96s32s64si96sii192s192s", package, version, name, installed, status, 0, 0, host_runs,
                       features)


def netplay_page_seeds():
    put("netplay_pages", "browser_online", np_ops(
        b"\x04",  # online browser, player named
        op_number(0, 1),
        op_record(0, lobby(b"l1", b"Alpha \xf0\x9f\x98\x80", 1, 2, locked=1, country=b"se", latency=40)),
        op_record(0, lobby(b"lan:10.0.0.2:7777", b"", 1, 0, kind=1)),
        op_record(1, online_player(b"Bob", b"acc-bob", b"NO", b"Alpha", 1, 1)),
        op_record(1, online_player(b"Ann", b"me", b"", b"", 0, 0, you=1)),
        op_record(2, chat(b"Bob", b"hello all", b"acc-bob", b"m1")),
        op_record(2, chat(b"", b"server notice", system=1, serial=2)),
        op_record(3, struct.pack("<64s64s", b"10.0.0.5", b"eth0")),
        op_frames(2), op_click(177, 51), op_click(120, 125), bytes([11]) + np_text("pw"), op_click(125, 137),
        op_click(97, 137), op_click(177, 64), op_click(201, 41, 1), op_frames(1), op_click(0, 0),
        op_click(40, 212), bytes([11]) + np_text("hi there"), op_key(0), op_click(20, 238), op_frames(2)))
    put("netplay_pages", "room_host", np_ops(
        b"\x11",  # room, mod provider
        op_number(14, 0), op_number(25, 3),
        op_record(4, member(0, b"Ann", b"me", host=1)),
        op_record(4, member(1, b"Bob", b"acc-bob", ready=0, mods=(1, 0, 2), files=b"pkg/feat;other/x")),
        op_record(4, member(9, b"Eve", b"acc-eve", spectator=1)),
        op_number(34, 1), op_number(35, 2), op_number(36, 8),
        op_record(5, chat(b"Bob", b"hi \xe2\x9a\xa1", b"acc-bob", b"m7")),
        op_record(6, lobby_mod(b"pkg", b"1.0", b"Pack", 1, b"", b"runs a\nruns b", b"feat,other")),
        op_text(0, b"relay_unavailable"),
        op_frames(2), op_drag(8, 82, 8, 95), op_click(163, 82), op_click(180, 44, 1), op_click(0, 0),
        op_click(231, 238), op_number(30, 1), op_number(31, 9), op_text(11, b"Eve"), op_frames(1),
        op_press(0, 16), op_modal(8), op_frames(3)))
    put("netplay_pages", "room_guest_psx", np_ops(
        b"\x17",  # room, mod provider, PlayStation, player named
        op_number(14, 1), op_number(25, 4), op_number(15, 1),
        op_record(4, member(0, b"Host", b"acc-h", host=1, bios=(1, 1, 0))),
        op_record(4, member(1, b"Ann", b"me", memcard=(1, 1, 1), bios=(1, 0, 1))),
        op_record(6, lobby_mod(b"pkg", b"2", b"Missing", 0, b"wrong image", b"", b"")),
        op_number(20, 1), op_number(41, 50), op_number(44, 1), op_text(10, b"timed out"),
        op_modal(9), op_frames(3)))
    put("netplay_pages", "hub_and_sign_in", np_ops(
        b"\x20",  # hub, no player name
        op_number(3, 1), op_number(4, 1), op_frames(2), bytes([14, 6]), op_frames(1),
        op_number(4, 3), op_text(4, b"denied \x07 by the service"), op_frames(1),
        bytes([6, 3]), op_frames(2), bytes([14, 11]), op_number(4, 1), op_frames(2),
        op_number(4, 2), op_text(2, b"Ann \xf0\x9f\x87\xb8\xf0\x9f\x87\xaa"), op_text(3, b"ann"),
        op_modal(0), op_frames(2)))
    put("netplay_pages", "automatch_offer", np_ops(
        b"\x04",
        op_number(0, 1), op_number(6, 1), op_number(7, 2), op_number(8, 1),
        op_record(8, struct.pack("<64s64s4s64sii", b"Rival", b"rival", b"JP", b"Ranked", 80, 4)),
        op_record(7, struct.pack("<48s64s128s52s", b"q1", b"Casual", b"Anyone", b"")),
        op_record(7, struct.pack("<48s64s128s52s", b"q2", b"", b"Ranked play", b"1.2")),
        op_modal(7), op_frames(2), op_number(7, 3), op_frames(1), op_number(7, 1), op_number(46, 75),
        op_text(0, b"cooldown"), op_text(1, b""), op_frames(2)))
    put("netplay_pages", "host_lan_lobby", np_ops(
        b"\x0c",  # LAN browser, player named
        op_record(3, struct.pack("<64s64s", b"127.0.0.1", b"lo")),
        op_frames(2), op_click(20, 238), op_frames(1), op_press(0, 33), bytes([11]) + np_text("Den"),
        op_press(0, 14), op_frames(3)))
    put("netplay_pages", "player_name_and_moderation", np_ops(
        b"\x00",  # online browser, no player name: the browser asks for one
        op_number(0, 1), op_number(3, 1),
        op_record(1, online_player(b"Bob", b"acc-bob", b"NO", b"Alpha", 1, 0)),
        op_frames(2), op_press(0, 32), bytes([11]) + np_text("Zed"), op_press(0, 24), op_frames(2),
        op_click(201, 41, 1), op_press(0, 55), op_frames(1), op_click(201, 41, 1), op_press(0, 56),
        op_modal(4), op_frames(2), op_press(0, 46), op_frames(2)))
    put("netplay_pages", "room_play", np_ops(
        b"\x14",  # room, player named
        op_number(14, 0),
        op_record(4, member(0, b"Ann", b"me", host=1)),
        op_record(4, member(1, b"Bob", b"acc-bob", latency=140)),
        op_frames(2), op_click(231, 238), op_frames(2), bytes([15, 17 - 1, 15, 36 - 1]), op_frames(2)))
    put("netplay_pages", "compact_browser", np_ops(
        b"\x44",  # online browser in a small window: the footer's actions in a menu
        op_number(0, 1), op_number(6, 1),
        op_record(0, lobby(b"l1", b"Alpha", 1, 2)),
        op_frames(2), op_click(30, 240), op_frames(1), op_click(30, 200), op_frames(2)))
    put("netplay_pages", "unended_records_and_lying_counts", np_ops(
        b"\x15",
        bytes([4, 0]) + np_number(0x7FFFFFFF), bytes([4, 4]) + np_number(-1),
        op_record(0, b"\xff" * 240), op_record(4, b"\x01" * 424), op_record(5, b"\xc3" * 412),
        op_record(2, b"\xee\x80\x80" * 137 + b"\x80"),
        op_text(7, b"x" * 200), op_text(0, b"no_such_code"), op_modal(8), op_frames(3)))


if __name__ == "__main__":
    launcher_seeds()
    battery_seeds()
    more_seeds()
    inflate_seeds()
    zip_seeds()
    patch_seeds()
    rom_seeds()
    state_seeds()
    text_seeds()
    netplay_seeds()
    binding_seeds()
    netplay_page_seeds()
