import { openExternalLink } from "./content/open-external.ts";
import { splitLinks } from "./links.ts";

/** Plain text whose web addresses are links that leave only through the external-link confirmation. */
export function LinkifiedText({ text }: { text: string }) {
  return (
    <>
      {splitLinks(text).map((piece, i) =>
        piece.kind === "text" ? (
          piece.text
        ) : (
          <a
            key={i}
            href={piece.url}
            title={piece.url}
            rel="noopener noreferrer nofollow"
            className="text-accent underline-offset-2 hover:underline"
            onClick={(event) => {
              event.preventDefault();
              void openExternalLink(piece.url);
            }}
          >
            {piece.url}
          </a>
        ),
      )}
    </>
  );
}
