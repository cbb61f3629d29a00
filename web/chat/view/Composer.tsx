import { FileText, Paperclip, Send, Smile, X } from "lucide-react";
import {
  forwardRef,
  useCallback,
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useRef,
  useState,
  type ClipboardEvent,
  type KeyboardEvent,
} from "react";
import { ApiError } from "../../core/api-error.ts";
import { api } from "../../core/api.ts";
import { MESSAGE_MAX, type GifItem, type Message } from "../../core/records.ts";
import { alertDialog } from "../../shell/dialogs/dialog-queue.ts";
import {
  encodeMentions,
  findMentionQuery,
  rankMentionCandidates,
  type MentionCandidate,
  type MentionQuery,
} from "../mentions.ts";
import { addAttachments, attachmentSummary, formatSize, totalSize } from "./attachments.ts";
import { replyQuote } from "./MessageItem.tsx";
import { MentionList } from "./MentionList.tsx";
import { EMOJI_TOGGLE_ATTR, EmojiPicker } from "../emoji/EmojiPicker.tsx";
import { GIF_TOGGLE_ATTR, GifPicker, useGifConfig } from "../gif/GifPicker.tsx";
import { commandMatches, type BotCommand, type CommandTable } from "../commands/bot-commands.ts";
import { CommandList } from "../commands/CommandList.tsx";
import { insertAtCaret, type Caret } from "./caret.ts";
import { isFocusLost, isModalLayerOpen, whenModalLayersClose } from "../../shell/ui/focus-trap.ts";
import { IconButton } from "../../shell/ui/IconButton.tsx";

export const SEND_ERROR = "Sem conexão — a mensagem não foi enviada. Tente de novo.";
export const TOO_LONG_ERROR = `A mensagem passou de ${MESSAGE_MAX} caracteres — encurte antes de enviar.`;

export interface ComposerHandle {
  addFiles(files: readonly File[]): void;
  focus(): void;
}

export interface ComposerProps {
  channelId: string;
  placeholder: string;
  label: string;
  candidates: readonly MentionCandidate[];
  ownUserId: string | null;
  replyTo: Message | null;
  errorLine: string | null;
  showNewer: boolean;
  autoFocus: boolean;
  /** The bot's commands offered while the text is a bare "/word", or none here. */
  commands?: CommandTable | null;
  send(text: string, replyTo: Message | null): boolean;
  onReplyDone(): void;
  onSent(): void;
  onShowNewer(): void;
  onError(line: string | null): void;
}

/** The message input with mentions, the reply bar and pending attachments. */
export const Composer = forwardRef<ComposerHandle, ComposerProps>(function Composer(p, ref) {
  const [text, setText] = useState("");
  const [query, setQuery] = useState<MentionQuery | null>(null);
  const [mentionClosed, setMentionClosed] = useState(false);
  const [highlight, setHighlight] = useState(0);
  const [files, setFiles] = useState<File[]>([]);
  const [preview, setPreview] = useState<string | null>(null);
  const [sending, setSending] = useState(false);
  const input = useRef<HTMLTextAreaElement>(null);
  const chooser = useRef<HTMLInputElement>(null);
  const previewRef = useRef<string | null>(null);
  // Set right after the text is committed, before the next key arrives, so fast typing lands after the pick.
  const caretAfterRender = useRef<number | null>(null);
  // Where an emoji goes: the input's last selection, kept while the picker holds the focus.
  const caretRef = useRef<Caret>({ start: 0, end: 0 });
  const selectionAfterRender = useRef<number | null>(null);
  const [emojiOpen, setEmojiOpen] = useState(false);
  const [commandsDismissed, setCommandsDismissed] = useState(false);
  const [commandHighlight, setCommandHighlight] = useState(0);
  const closeEmoji = useCallback(() => setEmojiOpen(false), []);
  const gifsEnabled = useGifConfig()?.enabled ?? false;
  const [gifOpen, setGifOpen] = useState(false);
  const closeGif = useCallback(() => setGifOpen(false), []);

  useLayoutEffect(() => {
    const el = input.current;
    const caret = caretAfterRender.current;
    if (!el || caret === null) return;
    caretAfterRender.current = null;
    el.focus();
    el.setSelectionRange(caret, caret);
    caretRef.current = { start: caret, end: caret };
  }, [text]);

  useLayoutEffect(() => {
    const el = input.current;
    const at = selectionAfterRender.current;
    if (!el || at === null) return;
    selectionAfterRender.current = null;
    el.setSelectionRange(at, at);
  }, [text]);

  // A closed emoji picker hands the focus back to the input at the caret, unless the user put it somewhere else.
  const emojiWasOpen = useRef(false);
  useLayoutEffect(() => {
    const el = input.current;
    const active = document.activeElement;
    const focusLost = !active || active === document.body || !!active.closest(`[${EMOJI_TOGGLE_ATTR}]`);
    if (emojiWasOpen.current && !emojiOpen && el && focusLost) {
      el.focus();
      el.setSelectionRange(caretRef.current.start, caretRef.current.end);
    }
    emojiWasOpen.current = emojiOpen;
  }, [emojiOpen]);

  const rememberCaret = (el: HTMLTextAreaElement) => {
    caretRef.current = { start: el.selectionStart, end: el.selectionEnd };
  };

  const insertEmoji = (emoji: string) => {
    const next = insertAtCaret(text, caretRef.current, emoji);
    caretRef.current = { start: next.caret, end: next.caret };
    selectionAfterRender.current = next.caret;
    setText(next.text);
    setQuery(null);
    p.onError(null);
  };

  useEffect(() => {
    if (!p.autoFocus) return;
    if (!isModalLayerOpen()) return void input.current?.focus();
    // A conversation opened behind a dialog (a server just created) leaves the focus in the dialog; once the
    // dialog is gone with nowhere to give the focus back (a channel just created from a menu), it comes here.
    return whenModalLayersClose(() => {
      if (isFocusLost()) input.current?.focus();
    });
  }, [p.autoFocus]);
  useEffect(
    () => () => {
      if (previewRef.current) URL.revokeObjectURL(previewRef.current);
    },
    [],
  );

  const setPreviewAddress = (address: string | null) => {
    if (previewRef.current && previewRef.current !== address) URL.revokeObjectURL(previewRef.current);
    previewRef.current = address;
    setPreview(address);
  };

  const addFiles = (incoming: readonly File[]) => {
    if (sending || incoming.length === 0) return;
    const added = addAttachments(files, incoming);
    if (added.tooLarge)
      void alertDialog({ title: "Arquivo grande demais", message: "O limite é 100 MB por arquivo." });
    setFiles(added.files);
    if (!previewRef.current) {
      const image = added.files.find((f) => f.type.startsWith("image/"));
      if (image) setPreviewAddress(URL.createObjectURL(image));
    }
    input.current?.focus();
  };

  const dropFiles = () => {
    setFiles([]);
    setPreviewAddress(null);
  };

  useImperativeHandle(ref, () => ({ addFiles, focus: () => input.current?.focus() }));

  const commandRows = commandsDismissed ? [] : commandMatches(p.commands ?? null, text);
  const commandsOpen = commandRows.length > 0;
  const ranked =
    query && !mentionClosed && !commandsOpen ? rankMentionCandidates(p.candidates, query.query) : [];
  const mentionsOpen = ranked.length > 0;
  const listOpen = mentionsOpen || commandsOpen;

  const updateQuery = (value: string, caret: number) => {
    setQuery(findMentionQuery(value, caret));
    setMentionClosed(false);
    setHighlight(0);
  };

  const pick = (candidate: MentionCandidate) => {
    if (!query) return;
    const caret = input.current?.selectionStart ?? text.length;
    const name = candidate.username?.trim() || candidate.name;
    const before = `${text.slice(0, query.start)}@${name} `;
    const next = before + text.slice(caret);
    caretAfterRender.current = before.length;
    setText(next);
    setQuery(null);
  };

  const pickCommand = (command: BotCommand) => {
    const next = `/${command.name} `;
    caretAfterRender.current = next.length;
    setText(next);
    setQuery(null);
    setCommandsDismissed(true);
  };

  const onCommandKey = (event: KeyboardEvent<HTMLTextAreaElement>): boolean => {
    const rows = commandRows;
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      const step = event.key === "ArrowDown" ? 1 : -1;
      setCommandHighlight((h) => (h + step + rows.length) % rows.length);
    } else if (event.key === "Tab") pickCommand(rows[commandHighlight] ?? rows[0]);
    else if (event.key === "Enter") {
      // A complete command alone goes out as it is typed.
      if (rows.length === 1 && text === `/${rows[0].name}`) return false;
      pickCommand(rows[commandHighlight] ?? rows[0]);
    } else if (event.key === "Escape") setCommandsDismissed(true);
    else return false;
    event.preventDefault();
    return true;
  };

  const submit = async () => {
    if (sending) return;
    const trimmed = text.trim();
    if (trimmed === "" && files.length === 0) return;
    let reply = p.replyTo;
    if (trimmed !== "") {
      const encoded = encodeMentions(text, p.candidates);
      if (encoded.trim().length > MESSAGE_MAX) return p.onError(TOO_LONG_ERROR);
      if (!p.send(encoded, reply)) return p.onError(SEND_ERROR);
      setText("");
      setQuery(null);
      p.onError(null);
      p.onReplyDone();
      p.onSent();
      reply = null;
    }
    if (files.length === 0) return;
    setSending(true);
    const kept: File[] = [];
    let anySent = false;
    // A file the service refused says why in its own words; anything else is the lost connection.
    let refusal: string | null = null;
    for (const file of files) {
      try {
        const address = await api.uploadAttachment(p.channelId, file, file.name || undefined);
        if (p.send(address, reply)) {
          anySent = true;
          reply = null;
        } else kept.push(file);
      } catch (error) {
        if (error instanceof ApiError && error.status !== 0) refusal ??= error.message;
        kept.push(file);
      }
    }
    setSending(false);
    if (kept.length === 0) {
      dropFiles();
      p.onError(null);
      if (trimmed === "") p.onReplyDone();
    } else {
      setFiles(kept);
      p.onError(refusal ?? SEND_ERROR);
    }
    if (anySent) p.onSent();
  };

  const sendGif = (gif: GifItem) => {
    setGifOpen(false);
    input.current?.focus();
    if (!p.send(gif.url, null)) return p.onError(SEND_ERROR);
    p.onError(null);
    p.onSent();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Escape" && files.length > 0 && !sending && !listOpen) {
      event.preventDefault();
      return dropFiles();
    }
    if (event.key === "Escape" && p.replyTo && !listOpen) {
      event.preventDefault();
      return p.onReplyDone();
    }
    if (commandsOpen && onCommandKey(event)) return;
    if (mentionsOpen) {
      if (event.key === "ArrowDown" || event.key === "ArrowUp") {
        event.preventDefault();
        const step = event.key === "ArrowDown" ? 1 : -1;
        return setHighlight((h) => (h + step + ranked.length) % ranked.length);
      }
      if (event.key === "Enter" || event.key === "Tab") {
        event.preventDefault();
        return pick(ranked[highlight] ?? ranked[0]);
      }
      if (event.key === "Escape") {
        event.preventDefault();
        return setMentionClosed(true);
      }
    }
    if (event.key === "Enter" && !event.shiftKey) {
      event.preventDefault();
      void submit();
    }
  };

  const onPaste = (event: ClipboardEvent<HTMLTextAreaElement>) => {
    const pasted = [...event.clipboardData.files];
    if (pasted.length === 0) return;
    event.preventDefault();
    addFiles(pasted);
  };

  return (
    <div className="relative shrink-0 px-4 pb-4">
      {gifOpen && <GifPicker onPick={sendGif} onClose={closeGif} />}
      {emojiOpen && <EmojiPicker onPick={insertEmoji} onClose={closeEmoji} />}
      {p.showNewer && (
        <div className="mb-2 flex justify-center">
          <button
            type="button"
            className="m2-pop rounded-full px-3 py-1 text-[12px] text-text-1"
            onClick={p.onShowNewer}
          >
            Mais recentes
          </button>
        </div>
      )}
      {files.length > 0 && (
        <div className="m2-card mb-2 flex items-center gap-3 rounded-lg p-2">
          {preview ? (
            <img src={preview} alt="" className="size-14 rounded object-cover" />
          ) : (
            <FileText size={28} className="text-text-2" aria-hidden />
          )}
          <div className="min-w-0 flex-1">
            <div className="truncate text-[13px] text-text-1">{attachmentSummary(files)}</div>
            <div className="text-[12px] text-text-3">
              {formatSize(totalSize(files))} · {sending ? "Enviando…" : "Enter envia · Esc remove"}
            </div>
          </div>
          <IconButton
            icon={X}
            label="Remover anexo"
            className="m2-press rounded p-1 text-text-2"
            onClick={dropFiles}
          />
        </div>
      )}
      {p.replyTo && (
        <div className="mb-2 flex items-center gap-2 rounded-md bg-surface-2 px-3 py-1.5 text-[12px] text-text-2">
          <span className="min-w-0 flex-1 truncate">
            Respondendo a <b className="text-text-1 [unicode-bidi:isolate]">{p.replyTo.authorName}</b> ·{" "}
            <span className="[unicode-bidi:isolate]">{replyQuote(p.replyTo.content)}</span>
          </span>
          <IconButton
            icon={X}
            iconSize={14}
            label="Cancelar resposta"
            className="rounded p-0.5"
            onClick={p.onReplyDone}
          />
        </div>
      )}
      {commandsOpen && p.commands && (
        <CommandList
          heading={p.commands.heading}
          commands={commandRows}
          highlight={commandHighlight}
          onHighlight={setCommandHighlight}
          onPick={pickCommand}
        />
      )}
      {mentionsOpen && (
        <MentionList
          candidates={ranked}
          highlight={highlight}
          ownUserId={p.ownUserId}
          onHighlight={setHighlight}
          onPick={pick}
        />
      )}
      {p.errorLine && (
        <p role="alert" className="mb-1 text-[12px] text-danger">
          {p.errorLine}
        </p>
      )}
      <form
        className="m2-composer flex items-end gap-2 rounded-lg px-2 py-1.5"
        onSubmit={(event) => {
          event.preventDefault();
          void submit();
        }}
      >
        <input
          ref={chooser}
          type="file"
          multiple
          hidden
          onChange={(event) => {
            addFiles([...(event.target.files ?? [])]);
            event.target.value = "";
          }}
        />
        <IconButton
          icon={Paperclip}
          iconSize={18}
          label="Enviar arquivo"
          title="Anexar arquivo ou imagem (imagem também cola com Ctrl+V) — envia no Enter"
          disabled={sending}
          className={`m2-press grid size-8 shrink-0 place-items-center rounded text-text-2 ${sending ? "animate-pulse" : ""}`}
          onClick={() => chooser.current?.click()}
        />
        <textarea
          ref={input}
          value={text}
          rows={1}
          placeholder={p.placeholder}
          aria-label={p.label}
          className="max-h-[200px] min-h-8 flex-1 resize-none bg-transparent py-1.5 text-[14px] text-text-1 outline-none"
          onChange={(event) => {
            setText(event.target.value);
            rememberCaret(event.target);
            setCommandsDismissed(false);
            setCommandHighlight(0);
            p.onError(null);
            updateQuery(event.target.value, event.target.selectionStart);
          }}
          onKeyDown={onKeyDown}
          onSelect={(event) => rememberCaret(event.currentTarget)}
          onKeyUp={(event) => {
            if (["ArrowLeft", "ArrowRight", "Home", "End"].includes(event.key))
              updateQuery(event.currentTarget.value, event.currentTarget.selectionStart);
          }}
          onPaste={onPaste}
        />
        {gifsEnabled && (
          <button
            type="button"
            title="Buscar GIF"
            aria-expanded={gifOpen}
            {...{ [GIF_TOGGLE_ATTR]: "" }}
            className="m2-press grid h-8 shrink-0 place-items-center rounded px-1.5 text-[12px] font-bold text-text-2"
            onClick={() => {
              setEmojiOpen(false);
              setGifOpen((open) => !open);
            }}
          >
            GIF
          </button>
        )}
        <IconButton
          icon={Smile}
          iconSize={18}
          label="Emojis"
          title="Emojis"
          aria-expanded={emojiOpen}
          {...{ [EMOJI_TOGGLE_ATTR]: "" }}
          className="m2-press grid size-8 shrink-0 place-items-center rounded text-text-2"
          onClick={() => setEmojiOpen((open) => !open)}
        />
        <IconButton
          icon={Send}
          iconSize={18}
          type="submit"
          label="Enviar mensagem"
          disabled={sending || (text.trim() === "" && files.length === 0)}
          className="m2-press grid size-8 shrink-0 place-items-center rounded text-accent disabled:text-text-3"
        />
      </form>
    </div>
  );
});
