/** Text gathered past this many characters moves into a blob of its own. */
const GATHER_CHARS = 1 << 20;

export type TextFileWriter = {
  write: (piece: string) => void;
  /** The whole text written so far, as a file of `type`. */
  toBlob: (type: string) => Blob;
};

/**
 * Collects a long text in pieces as a file whose growing bulk stays out of the
 * script heap: pieces are gathered up to about a mebibyte of characters and then
 * turned into a blob, which holds them as UTF-8 outside it. The blob's bytes are
 * those of the pieces joined, wherever the cuts fall.
 */
export function textFileWriter(gatherChars: number = GATHER_CHARS): TextFileWriter {
  const blobs: Blob[] = [];
  let gathered: string[] = [];
  let gatheredChars = 0;
  const seal = () => {
    if (gathered.length === 0) return;
    blobs.push(new Blob([gathered.join('')]));
    gathered = [];
    gatheredChars = 0;
  };
  return {
    write(piece) {
      gathered.push(piece);
      gatheredChars += piece.length;
      if (gatheredChars >= gatherChars) seal();
    },
    toBlob(type) {
      seal();
      return new Blob(blobs, { type });
    },
  };
}
