<?php
        // The string below opens a <textarea> for a scan of the markup; the
        // heredoc after it must still keep its body, closer and all.
        $open = '<textarea>';
        $page = <<<HTML
            </textarea>
            <pre>
              int x;
            HTML;
        echo $open, $page;
