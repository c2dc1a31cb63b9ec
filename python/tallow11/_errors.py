"""The exception that the record functions raise for a result code."""

from typing import Optional


class RecordError(ValueError):
    """A record function's result code other than 0.

    ``code`` is the code and the message its meaning; ``offset`` is the offset of the
    record in a stream when ``Template.iter_unpack`` met the error, else None.

    >>> import tallow11
    >>> try:
    ...     tallow11.Template("$").unpack(b"\\x09\\x00ab")
    ... except tallow11.RecordError as e:
    ...     print(e.code, e)
    504 string runs past the record
    """

    def __init__(self, code: int, message: Optional[str] = None, offset: Optional[int] = None):
        if message is None:
            from ._tallow11 import result_text

            message = result_text(code)
        super().__init__(message)
        self.code = code
        self.offset = offset

    def __reduce__(self):
        # pickled with its code and offset, so that it crosses process boundaries whole
        return (type(self), (self.code, str(self), self.offset))
