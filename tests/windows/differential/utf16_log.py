"""Reading the update program's log: UTF-16LE with a byte-order mark, lines ended by CR LF, each
starting with a 19-character "YYYY/MM/DD hh:mm:ss" timestamp and a blank."""

import re

BYTE_ORDER_MARK = b"\xff\xfe"
TIMESTAMP = re.compile(r"\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}")
TIMESTAMP_UNITS = 19
MASK = "####/##/## ##:##:##"


def decode(data):
    """The text after the mark; surrogate pairs and lone surrogates survive a round trip."""
    if not data.startswith(BYTE_ORDER_MARK):
        raise ValueError("the log does not start with the byte-order mark FF FE")
    if len(data) % 2:
        raise ValueError("the log has an odd number of bytes (%d)" % len(data))
    return data[2:].decode("utf-16-le", "surrogatepass")


def lines(text):
    """The lines without their CR LF; text after the last CR LF would be a last line."""
    parts = text.split("\r\n")
    if parts and parts[-1] == "":
        parts.pop()
    return parts


def mask_timestamps(text):
    """The text with every line's timestamp replaced by MASK; other text is left alone."""
    masked = []
    for line in text.split("\r\n"):
        if TIMESTAMP.fullmatch(line[:TIMESTAMP_UNITS]):
            line = MASK + line[TIMESTAMP_UNITS:]
        masked.append(line)
    return "\r\n".join(masked)


def texts(data):
    """Each line's text after its "timestamp " prefix; a line without one raises ValueError."""
    result = []
    for line in lines(decode(data)):
        if not TIMESTAMP.fullmatch(line[:TIMESTAMP_UNITS]) or line[TIMESTAMP_UNITS:TIMESTAMP_UNITS + 1] != " ":
            raise ValueError("line without a timestamp: %r" % line)
        result.append(line[TIMESTAMP_UNITS + 1:])
    return result
